// A disk the system says little about is still listed.
#include "physical_disks.h"

#include <windows.h>

#include "code_page_text.h"
#include "disk_queries.h"

namespace {

// Disk numbers beyond this are not looked for.
constexpr DWORD DisksLookedFor = 32;

std::wstring DiskPath(DWORD number) { return L"\\\\.\\PhysicalDrive" + std::to_wstring(number); }

}  // namespace

std::vector<TDiskInfo> ListPhysicalDisks() {
    std::vector<TDiskInfo> disks;
    for (DWORD number = 0; number < DisksLookedFor; ++number) {
        const std::wstring path = DiskPath(number);
        const THandle disk(OpenForQueries(path));
        if (!disk.Valid()) continue;
        TDiskInfo info;
        info.Path = NarrowFrom(path, CP_UTF8);
        DescribeFromQueries(disk.Get(), info);
        DescribePlacement({number}, info);
        disks.push_back(info);
    }
    return disks;
}

namespace {

// A letter's volume the scanner could read: not a disc, not a share.
bool IsScannableDriveType(UINT type) { return type != DRIVE_CDROM && type != DRIVE_REMOTE; }

wchar_t SystemDriveLetter() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    return length >= 2 && length < MAX_PATH && folder[1] == L':' ? wchar_t(towupper(folder[0])) : L'\0';
}

}  // namespace

std::vector<TDiskInfo> ListLetterVolumes() {
    std::vector<TDiskInfo> volumes;
    const wchar_t system = SystemDriveLetter();
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const std::wstring root = std::wstring(1, letter) + L":\\";
        if (!IsScannableDriveType(GetDriveTypeW(root.c_str()))) continue;
        // A letter Wine maps to a device has no root folder, yet its volume opens.
        const std::wstring path = L"\\\\.\\" + std::wstring(1, letter) + L":";
        const THandle volume(OpenForQueries(path));
        if (!volume.Valid()) continue;
        TDiskInfo info;
        info.Path = NarrowFrom(path, CP_UTF8);
        DescribeFromQueries(volume.Get(), info);
        info.HoldsSystem = letter == system;
        volumes.push_back(info);
    }
    return volumes;
}

std::vector<TDiskInfo> ListScanTargets() {
    std::vector<TDiskInfo> targets = ListPhysicalDisks();
    for (TDiskInfo& volume : ListLetterVolumes()) targets.push_back(std::move(volume));
    return targets;
}
