#pragma once
// What a disk is, as the system describes it: the scanner's device and disk
// list give it, and the viewer's scan dialog shows it.
#include <cstdint>
#include <string>

struct TDiskInfo {
    std::string Path;   // as given to scan (UTF-8)
    std::string Model;  // empty when the system does not say
    std::string Serial;
    uint64_t SizeBytes = 0;  // 0: an empty disk, refused (a size the system does not say is found by reading)
    uint32_t LogicalSector = 512;
    uint32_t PhysicalSector = 512;
    bool HoldsMountedFileSystem = false;
    bool HoldsSystem = false;  // the disk the running system boots from
    std::string BackingFile;   // a loop device's file, else empty
};
