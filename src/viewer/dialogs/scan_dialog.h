#pragma once
// The disk scan's dialog: which disk, its block and range, and where the
// log goes (proposed in the documents folder, under ZELK).
#include <windows.h>

#include <string>
#include <vector>

#include "disk_info.h"
#include "scan_request.h"

// Shows the modal dialog over disks (the disk that holds Windows is listed
// but never chosen for the user). True on OK, with request filled and the
// log's folder made; the log itself does not exist then.
bool AskScanRequest(HWND owner, const std::vector<TDiskInfo>& disks, const std::wstring& decimalSeparator,
                    TScanRequest& request);
