#pragma once
// The disks of this machine as \\.\PhysicalDriveN, each described by what
// the system answers to a handle without access rights: listing them needs
// no administrator, only reading them does.
#include <vector>

#include "disk_info.h"

std::vector<TDiskInfo> ListPhysicalDisks();
