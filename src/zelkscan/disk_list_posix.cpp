/*
 * Lists the machine's disks from sysfs and marks those in use. ListDisks reads the mount table
 * once, walks /sys/block in name order and passes each entry with a nonzero size to DescribeDisk,
 * which compares the device numbers of the disk and its partitions with the mounted ones.
 */
#include <dirent.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "disk_list.h"
#include "sysfs_block.h"

namespace {

const std::string SysBlock = "/sys/block";

// A folder that cannot be opened gives an empty list. The names are sorted because readdir
// promises no order; the comparison is by character, so sda10 comes before sda2.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

uint64_t SysNumber(const std::string& path) {
    const std::string text = SysText(path);
    unsigned long long value = 0;
    // Text that does not start with a number gives 0, which ListDisks skips as a size and
    // DescribeDisk raises to 512 as a sector size.
    return std::sscanf(text.c_str(), "%llu", &value) == 1 ? value : 0;
}

// "MAJ:MIN" of every mounted file system, and that of "/".
struct TMounts {
    std::set<std::string> Devices;
    std::string Root;
};

TMounts ReadMounts() {
    TMounts mounts;
    std::ifstream file("/proc/self/mountinfo");
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        // The line "25 1 8:2 / / rw" adds 8:2 to Devices and, its fifth field being "/", makes it
        // Root too.
        fields >> id >> parent >> device >> root >> point;
        mounts.Devices.insert(device);
        if (point == "/") mounts.Root = device;
    }
    return mounts;
}

// The disk's own "MAJ:MIN" and its partitions'.
std::vector<std::string> DeviceNumbers(const std::string& folder) {
    // The disk's own number is included because a file system may lie on it without partitions.
    // Subfolders lacking a partition file, such as queue, are passed over.
    std::vector<std::string> numbers = {SysText(folder + "/dev")};
    for (const std::string& name : FolderNames(folder))
        if (!SysText(folder + "/" + name + "/partition").empty()) numbers.push_back(SysText(folder + "/" + name + "/dev"));
    return numbers;
}

TDiskInfo DescribeDisk(const std::string& name, const TMounts& mounts) {
    const std::string folder = SysBlock + "/" + name;
    TDiskInfo disk;
    std::string path = name;
    std::replace(path.begin(), path.end(), '!', '/');  // cciss!c0d0 is /dev/cciss/c0d0
    disk.Path = "/dev/" + path;
    disk.Model = SysModel(folder);
    disk.Serial = SysSerial(folder);
    disk.LogicalSector = uint32_t(std::max<uint64_t>(SysNumber(folder + "/queue/logical_block_size"), 512));
    disk.PhysicalSector = uint32_t(std::max<uint64_t>(SysNumber(folder + "/queue/physical_block_size"), 512));
    disk.SizeBytes = SysNumber(folder + "/size") * 512;  // /sys counts 512-byte units whatever the sector
    disk.BackingFile = SysBackingFile(folder);
    for (const std::string& number : DeviceNumbers(folder)) {
        // One matching number is enough: with "/" on 8:2, the disk 8:0 gets both flags.
        disk.HoldsMountedFileSystem |= mounts.Devices.count(number) > 0;
        disk.HoldsSystem |= number == mounts.Root;
    }
    return disk;
}

}  // namespace

std::vector<TDiskInfo> ListDisks() {
    const TMounts mounts = ReadMounts();
    std::vector<TDiskInfo> disks;
    for (const std::string& name : FolderNames(SysBlock)) {
        // An unattached loop device or an empty drive has no blocks to scan.
        if (SysNumber(SysBlock + "/" + name + "/size") == 0) continue;
        disks.push_back(DescribeDisk(name, mounts));
    }
    return disks;
}
