#pragma once
// `zelkscan list`'s lines: one a disk, as text (control characters of the
// model and serial escaped) or as one JSON object a line.
#include <string>
#include <vector>

#include "block_device.h"

std::string DiskListText(const std::vector<TDiskInfo>& disks);
std::string DiskListJson(const std::vector<TDiskInfo>& disks);
