#pragma once
// Whether two scans are plainly of other disks, and how both programs say so:
// the viewer asks before it shows their difference, zelkstat warns.
#include <cstdint>
#include <string>

#include "lba_step.h"

struct TDiskSigns {
    int64_t Both = 0;           // blocks in both logs
    TLbaStep OldStep, NewStep;  // the LBA step of each
};

// No block in both, or both steps known and different. Another header alone is no sign.
bool PlainlyDifferentDisks(const TDiskSigns& signs);

// "Логи "old" и "new", похоже, сняты с разных дисков: у них нет ни одного
// общего LBA." or "…: шаг LBA в них разный (256 и 512)."; UTF-8.
std::string OtherDisksText(const std::string& oldPath, const std::string& newPath, const TDiskSigns& signs);
