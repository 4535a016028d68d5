#pragma once
// The disks of this machine as \\.\PhysicalDriveN, and its volumes under a
// drive letter as \\.\X:, each described by what the system answers to a
// handle without access rights: listing them needs no administrator, only
// reading them does.
#include <vector>

#include "disk_info.h"

std::vector<TDiskInfo> ListPhysicalDisks();
// The letters' volumes but those of CD and DVD drives and of the network,
// in the letters' order; HoldsSystem for the one of the Windows folder.
std::vector<TDiskInfo> ListLetterVolumes();
// What a disk scan may read: the disks, then the letters' volumes.
std::vector<TDiskInfo> ListScanTargets();
