// A disk, a volume or an image file read through ReadFile at explicit
// offsets (a synchronous handle: no seek state) with the system's cache
// bypassed. Opened with GENERIC_READ only: nothing here can write it.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <memory>

#include "aligned_buffer.h"
#include "block_device.h"
#include "code_page_text.h"
#include "device_end.h"
#include "disk_queries.h"
#include "errors.h"
#include "scan_messages.h"
#include "sys_error.h"

namespace {

// ERROR_DEVICE_HARDWARE_ERROR, which MinGW's headers lack.
constexpr DWORD DeviceHardwareError = 483;

[[noreturn]] void CannotOpen(const std::string& path, const std::string& reason) {
    throw Exception(DeviceOpenFailedText(path, reason));
}

// \\.\PhysicalDrive0, \\.\E:, \\?\Volume{...}: a device of the system's
// namespace rather than a file on a volume.
bool IsDevicePath(const std::wstring& path) {
    if (path.size() < 5 || path[0] != L'\\' || path[1] != L'\\' || (path[2] != L'.' && path[2] != L'?') ||
        path[3] != L'\\')
        return false;
    const size_t slash = path.find(L'\\', 4);
    return slash == std::wstring::npos || slash == path.size() - 1;
}

bool IsVolumePath(const std::wstring& path) {
    const std::wstring name = path.substr(4);
    return (name.size() >= 2 && name[1] == L':') || name.compare(0, 7, L"Volume{") == 0;
}

std::wstring Upper(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towupper(c)); });
    return WithoutTrailingSlash(text);
}

// The disks under a device path: a volume's extents, or the disk itself.
std::vector<DWORD> DisksOf(const std::wstring& device) {
    if (IsVolumePath(device)) return VolumeDiskNumbers(device);
    const THandle handle(OpenForQueries(device));
    DWORD number;
    if (handle.Valid() && QueryDiskNumber(handle.Get(), number)) return {number};
    return {};
}

// \\.\E: and \\?\Volume{...} of one volume compare equal where the system
// names its volume; else the letters do.
std::wstring VolumeIdentity(const std::wstring& volumeDevice) {
    const std::wstring name = volumeDevice.substr(4);
    if (name.size() == 2 && name[1] == L':') {
        const std::wstring byName = VolumeDeviceOf(name + L"\\");
        if (!byName.empty()) return Upper(byName);
    }
    return Upper(L"\\\\?\\" + name);
}

// Whether the system reads a file system on the volume, asked at its root
// (E:\, \\?\Volume{...}\): Wine answers for \\.\E:\ whatever the device holds.
bool HasFileSystem(const std::wstring& volumeDevice) {
    const std::wstring name = volumeDevice.substr(4);
    const std::wstring root = name.size() == 2 ? name + L"\\" : L"\\\\?\\" + name + L"\\";
    wchar_t fileSystem[MAX_PATH];
    return GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fileSystem, MAX_PATH) != 0;
}

bool Intersect(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    return std::any_of(a.begin(), a.end(), [&b](DWORD x) { return std::find(b.begin(), b.end(), x) != b.end(); });
}

std::string OpenReason(const std::wstring& path, DWORD code) {
    if (code == ERROR_ACCESS_DENIED && IsDevicePath(path))
        return SysErrorUtf8(code) + " (диск читают с правами администратора)";
    return SysErrorUtf8(code);
}

void RefuseFolder(const std::string& path, const std::wstring& wide) {
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        CannotOpen(path, FolderNotDiskReason);
}

void RefuseStream(const std::string& path, HANDLE handle) {
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE)
        CannotOpen(path, "Это не диск и не файл образа (не диск, не том и не обычный файл)");
}

TDiskInfo DescribeDevice(const std::string& path, const std::wstring& wide, HANDLE handle) {
    TDiskInfo info;
    info.Path = path;
    DescribeFromQueries(handle, info);
    if (IsDevicePath(wide)) {
        DescribePlacement(DisksOf(wide), info);
        // A volume with a file system the system reads is mounted, whatever its disks say.
        if (IsVolumePath(wide) && HasFileSystem(wide)) info.HoldsMountedFileSystem = true;
        if (IsVolumePath(wide) && VolumeIdentity(wide) == Upper(SystemVolumeDevice())) info.HoldsSystem = true;
    } else if (info.SizeBytes == 0) {
        // An image file: its size is the disk's.
        LARGE_INTEGER size;
        if (GetFileSizeEx(handle, &size)) info.SizeBytes = uint64_t(size.QuadPart);
    }
    return info;
}

// How a failed ReadFile ended. A medium's own failure marks the block; the
// end of a device of unknown size ends the scan; anything else (the device
// gone, a disk Wine cannot read at all) stops it with the system's reason.
TReadResult ClassifyReadError(DWORD code, bool sizeKnown) {
    switch (code) {
        case ERROR_HANDLE_EOF: return TReadResult::EndOfDevice;
        case ERROR_SECTOR_NOT_FOUND: return sizeKnown ? TReadResult::Failed : TReadResult::EndOfDevice;
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
        case ERROR_NOT_READY:  // Wine's answer to EIO
        case ERROR_READ_FAULT:
        case ERROR_SEEK:
        case DeviceHardwareError:
        case ERROR_SEM_TIMEOUT: return TReadResult::Failed;
        default: return TReadResult::Gone;
    }
}

class TWinBlockDevice final : public TBlockDevice {
public:
    // Owns handle from here, also when the device is refused.
    TWinBlockDevice(HANDLE handle, const std::string& path, const std::wstring& wide) : handle_(handle) {
        RefuseStream(path, handle);
        info_ = DescribeDevice(path, wide, handle);
        if (info_.SizeBytes == 0 && IsDevicePath(wide)) FindSize(path);
    }

    const TDiskInfo& Info() const override { return info_; }

    TReadResult Read(uint64_t offset, uint32_t length, void* buffer, uint32_t& bytesRead,
                     std::string& reason) override {
        DWORD code = 0;
        if (ReadAt(offset, length, buffer, bytesRead, code))
            return bytesRead < length ? TReadResult::EndOfDevice : TReadResult::Done;
        reason = SysErrorUtf8(code);
        return ClassifyReadError(code, info_.SizeBytes != 0);
    }

private:
    // False with the system's error code.
    bool ReadAt(uint64_t offset, uint32_t length, void* buffer, uint32_t& bytesRead, DWORD& code) {
        OVERLAPPED at = {};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        DWORD got = 0;
        const bool read = ReadFile(handle_.Get(), buffer, length, &got, &at) != 0;
        code = read ? 0 : GetLastError();
        bytesRead = got;
        return read;
    }

    // By single sectors read, where the system does not say the size. A
    // device that cannot be read at all (\\.\PhysicalDriveN under Wine) is
    // refused here with the system's reason, before any log is made.
    void FindSize(const std::string& path) {
        TAlignedBuffer sector(info_.LogicalSector, ReadAlignment);
        DWORD failure = 0;
        const uint64_t sectors = FindEndSector([&](uint64_t number) {
            uint32_t got = 0;
            DWORD code = 0;
            if (ReadAt(number * info_.LogicalSector, info_.LogicalSector, sector.Data(), got, code))
                return got ? TSectorProbe::Inside : TSectorProbe::Beyond;
            switch (ClassifyReadError(code, false)) {
                case TReadResult::Failed: return TSectorProbe::Inside;  // unreadable, but there
                case TReadResult::EndOfDevice: return TSectorProbe::Beyond;
                default: failure = code; return TSectorProbe::Unknown;
            }
        });
        if (failure) CannotOpen(path, SysErrorUtf8(failure));
        info_.SizeBytes = sectors * info_.LogicalSector;
    }

    THandle handle_;
    TDiskInfo info_;
};

}  // namespace

std::unique_ptr<TBlockDevice> OpenBlockDevice(const std::string& path) {
    const std::wstring wide = WidePath(path);
    RefuseFolder(path, wide);
    // Others may go on reading and writing it; this handle never writes.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_NO_BUFFERING, nullptr);
    if (handle == INVALID_HANDLE_VALUE) CannotOpen(path, OpenReason(wide, GetLastError()));
    return std::make_unique<TWinBlockDevice>(handle, path, wide);
}

bool IsOnDevice(const TBlockDevice& device, const std::string& logPath) {
    const std::wstring logRoot = VolumeRootOf(WidePath(logPath));
    if (logRoot.empty()) return false;
    const std::wstring logVolume = VolumeDeviceOf(logRoot);
    if (logVolume.empty()) return false;
    const std::wstring scanned = WidePath(device.Info().Path);
    // An image file: the log may not share its volume, as on a disk.
    if (!IsDevicePath(scanned)) {
        const std::wstring imageVolume = VolumeDeviceOf(VolumeRootOf(scanned));
        return !imageVolume.empty() && VolumeIdentity(imageVolume) == VolumeIdentity(logVolume);
    }
    if (IsVolumePath(scanned) && VolumeIdentity(scanned) == VolumeIdentity(logVolume)) return true;
    // On another volume of the same disk the log's writes would still come
    // between the scan's reads and their times.
    return Intersect(DisksOf(scanned), VolumeDiskNumbers(logVolume));
}
