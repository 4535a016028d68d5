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
