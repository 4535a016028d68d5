/*
 * Finds out what a disk is and what lies on it by sending control queries to device handles. The
 * handle queries set the caller's values only after checking the answer, so a failed one leaves
 * them as they were. To tell what a set of disks holds, volumes are turned into device names,
 * opened, and matched by the disk numbers of their extents.
 */
#include "disk_queries.h"

#include <winioctl.h>

#include <algorithm>

#include "code_page_text.h"

namespace {

// For answers of a fixed size: one shorter than TAnswer counts as a failure, so callers never read
// fields the driver did not fill.
template <class TAnswer>
bool Ask(HANDLE device, DWORD code, const void* question, DWORD questionSize, TAnswer& answer) {
    DWORD got = 0;
    return DeviceIoControl(device, code, const_cast<void*>(question), questionSize, &answer, sizeof answer, &got,
                           nullptr) &&
           got >= sizeof answer;
}

// Hands back the byte count in got instead of judging it, because a descriptor's length varies;
// callers compare it with the structure they expect.
bool AskProperty(HANDLE device, STORAGE_PROPERTY_ID property, void* answer, DWORD size, DWORD& got) {
    STORAGE_PROPERTY_QUERY query = {};
    query.PropertyId = property;
    query.QueryType = PropertyStandardQuery;
    return DeviceIoControl(device, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, answer, size, &got, nullptr) !=
           0;
}

// A NUL-ended text at offset inside the descriptor's bytes, blanks trimmed,
// in UTF-8 (the device's bytes taken in the ANSI code page); offset 0 (or
// one past the answer) means the device does not say.
std::string DescriptorText(const char* bytes, DWORD size, DWORD offset) {
    if (offset == 0 || offset >= size) return {};
    const char* begin = bytes + offset;
    // The search stops at the end of the answer, so a text without its NUL is cut there.
    const char* end = std::find(begin, bytes + size, '\0');
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    return NarrowFrom(WideFrom(std::string(begin, end), CP_ACP), CP_UTF8);
}

}  // namespace

std::wstring WidePath(const std::string& utf8) { return WideFrom(utf8, CP_UTF8); }

// Asks for no access rights, which is enough for device queries and does not need the right to
// read the disk. Gives INVALID_HANDLE_VALUE on failure.
HANDLE OpenForQueries(const std::wstring& path) {
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool QueryModelAndSerial(HANDLE device, std::string& model, std::string& serial) {
    // The driver puts the texts behind the descriptor in this same buffer and gives their offsets
    // from its start; the alignment makes the cast below valid.
    alignas(STORAGE_DEVICE_DESCRIPTOR) char bytes[1024] = {};
    DWORD got = 0;
    if (!AskProperty(device, StorageDeviceProperty, bytes, sizeof bytes, got) ||
        got < sizeof(STORAGE_DEVICE_DESCRIPTOR))
        return false;
    const auto& descriptor = *reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(bytes);
    const std::string vendor = DescriptorText(bytes, got, descriptor.VendorIdOffset);
    const std::string product = DescriptorText(bytes, got, descriptor.ProductIdOffset);
    // The blank goes in only between two non-empty parts: "ABC" and "X1" give "ABC X1", while "X1"
    // alone stays "X1".
    model = vendor.empty() || product.empty() ? vendor + product : vendor + " " + product;
    serial = DescriptorText(bytes, got, descriptor.SerialNumberOffset);
    return true;
}

bool QueryLength(HANDLE device, uint64_t& bytes) {
    GET_LENGTH_INFORMATION length;
    // The length is signed, so zero and negative values are turned away before the unsigned
    // conversion.
    if (!Ask(device, IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, length) || length.Length.QuadPart <= 0) return false;
    bytes = uint64_t(length.Length.QuadPart);
    return true;
}

bool QuerySectorSizes(HANDLE device, uint32_t& logical, uint32_t& physical) {
    STORAGE_ACCESS_ALIGNMENT_DESCRIPTOR alignment = {};
    DWORD got = 0;
    if (AskProperty(device, StorageAccessAlignmentProperty, &alignment, sizeof alignment, got) &&
        got >= sizeof alignment && alignment.BytesPerLogicalSector) {
        logical = alignment.BytesPerLogicalSector;
        // The physical size is never below the logical one: a device that reports 512 logical and
        // 0 physical gets 512 for both.
        physical = std::max(alignment.BytesPerPhysicalSector, alignment.BytesPerLogicalSector);
        return true;
    }
    // The geometry knows a single sector size, so this fallback uses it for both.
    DISK_GEOMETRY geometry;
    if (!Ask(device, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, geometry) || geometry.BytesPerSector == 0) return false;
    logical = physical = geometry.BytesPerSector;
    return true;
}

bool QueryDiskNumber(HANDLE device, DWORD& number) {
    STORAGE_DEVICE_NUMBER answer;
    // Device numbers are unique only within a device type: a CD drive may also be number 0, and
    // must not pass for disk 0.
    if (!Ask(device, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, answer) || answer.DeviceType != FILE_DEVICE_DISK)
        return false;
    number = answer.DeviceNumber;
    return true;
}

std::vector<DWORD> VolumeDiskNumbers(const std::wstring& volumeDevice) {
    const THandle volume(OpenForQueries(volumeDevice));
    std::vector<DWORD> disks;
    if (!volume.Valid()) return disks;
    // Room for a volume spanning many disks; one extent is the usual answer.
    struct {
        // Head ends in an array of one extent and More continues it, which makes room for 1 + 31 =
        // 32, the limit used below.
        VOLUME_DISK_EXTENTS Head;
        DISK_EXTENT More[31];
    } extents;
    DWORD got = 0;
    if (!DeviceIoControl(volume.Get(), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, &extents, sizeof extents, &got,
                         nullptr))
        return disks;
    const DWORD count = std::min<DWORD>(extents.Head.NumberOfDiskExtents, 32);
    // A disk that holds several extents of the volume is listed once for each.
    for (DWORD i = 0; i < count; ++i) disks.push_back(extents.Head.Extents[i].DiskNumber);
    return disks;
}

std::vector<std::wstring> VolumeDevices() {
    std::vector<std::wstring> volumes;
    wchar_t name[MAX_PATH];
    const HANDLE search = FindFirstVolumeW(name, MAX_PATH);
    if (search == INVALID_HANDLE_VALUE) return volumes;
    // The search yields names ending in a backslash. With it, opening the name would reach the
    // volume's root folder instead of the volume device that the extents query needs.
    do volumes.push_back(WithoutTrailingSlash(name));
    while (FindNextVolumeW(search, name, MAX_PATH));
    FindVolumeClose(search);
    return volumes;
}

std::wstring VolumeRootOf(const std::wstring& path) {
    wchar_t full[MAX_PATH * 4], root[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    // A result as large as the buffer or larger is the size needed, and full then holds no usable
    // path.
    if (length == 0 || length >= MAX_PATH * 4) return {};
    if (GetVolumePathNameW(full, root, MAX_PATH * 4)) return root;
    // No file system the system knows there (a raw device's letter under Wine):
    // the drive as the path names it.
    if (length >= 2 && full[1] == L':') return std::wstring(full, 2) + L"\\";
    return {};
}

std::wstring WithoutTrailingSlash(std::wstring path) {
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring VolumeDeviceOf(const std::wstring& root) {
    wchar_t name[MAX_PATH];
    if (GetVolumeNameForVolumeMountPointW(root.c_str(), name, MAX_PATH)) return WithoutTrailingSlash(name);
    // A drive root without a volume name is addressed by its letter: "D:\" becomes "\\.\D:".
    if (root.size() == 3 && root[1] == L':') return L"\\\\.\\" + root.substr(0, 2);
    return {};
}

std::wstring SystemVolumeDevice() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    const std::wstring root = VolumeRootOf(folder);
    return root.empty() ? std::wstring() : VolumeDeviceOf(root);
}

// HoldsSystem is set either way, while HoldsMountedFileSystem is only ever raised, so its value on
// entry matters. Sharing one disk with the set is enough for a volume to count.
void DescribePlacement(const std::vector<DWORD>& disks, TDiskInfo& info) {
    const auto onTheseDisks = [&disks](const std::wstring& volume) {
        for (DWORD disk : VolumeDiskNumbers(volume))
            if (std::find(disks.begin(), disks.end(), disk) != disks.end()) return true;
        return false;
    };
    const std::wstring system = SystemVolumeDevice();
    info.HoldsSystem = !system.empty() && onTheseDisks(system);
    for (const std::wstring& volume : VolumeDevices())
        if (onTheseDisks(volume)) info.HoldsMountedFileSystem = true;
}

// The results are ignored on purpose of partial answers: a device that refuses one query still
// gets the other fields, and the refused ones keep what info held.
void DescribeFromQueries(HANDLE device, TDiskInfo& info) {
    QueryModelAndSerial(device, info.Model, info.Serial);
    QueryLength(device, info.SizeBytes);
    QuerySectorSizes(device, info.LogicalSector, info.PhysicalSector);
}
