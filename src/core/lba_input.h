#pragma once
// Go to LBA: what the user may type and which block it names.
#include <cstdint>
#include <string>

#include "scan_record.h"

// A decimal number, its digit groups optionally apart by spaces ("1 234 567"),
// or a hexadecimal one after 0x or 0X; blanks around it are allowed. False
// for anything else, an empty text, or a number beyond int64.
bool ParseLbaInput(const std::string& text, int64_t& lba);

// The record of the block that holds lba: the last record (in file order)
// of the largest LBA at most lba; the first record when lba lies below every
// block. -1 when lba lies at or past the end of the last block, which
// covers blockSectors (the log's step, at least 1) from its LBA.
int32_t FindBlockForLba(const TScanRecord* records, int32_t count, int64_t blockSectors, int64_t lba);
