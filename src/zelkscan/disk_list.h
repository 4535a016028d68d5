#pragma once
// The disks of this machine, as `zelkscan list` shows them (posix: /sys/block,
// loop devices with their backing file; Windows: \\.\PhysicalDriveN).
#include <vector>

#include "block_device.h"

std::vector<TDiskInfo> ListDisks();
