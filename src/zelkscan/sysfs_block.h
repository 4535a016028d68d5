#pragma once
// What Linux's /sys tells of a block device: its model, serial, the whole
// disk a partition is on, a loop device's file. Shared by the device and the
// disk list.
#include <string>
#include <sys/types.h>

// A file of /sys, its blanks at both ends cut; empty when it is not there.
std::string SysText(const std::string& path);

// /sys/dev/block/MAJ:MIN resolved to its folder; for a partition, its disk's.
std::string WholeDiskFolder(dev_t device);

// The disk's model ("vendor model") and serial from its folder in /sys.
std::string SysModel(const std::string& diskFolder);
std::string SysSerial(const std::string& diskFolder);
// A loop device's backing file; empty for other disks.
std::string SysBackingFile(const std::string& diskFolder);
