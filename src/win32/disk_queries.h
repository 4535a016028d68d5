#pragma once
// What Windows tells about a disk or a volume: the storage queries that both
// the scanner's device and the disk list ask. Each answers false (or nothing)
// where the system does not answer; under Wine most of them do not.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "disk_info.h"

// A handle that owns what CreateFileW gave; invalid when that failed.
class THandle {
public:
    explicit THandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~THandle() {
        if (Valid()) CloseHandle(handle_);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

std::wstring WidePath(const std::string& utf8);

// Opened with no access rights: enough for the queries, and allowed to a
// user who may not read the disk.
HANDLE OpenForQueries(const std::wstring& path);

// Vendor and product joined, and the serial number, blanks trimmed.
bool QueryModelAndSerial(HANDLE device, std::string& model, std::string& serial);
bool QueryLength(HANDLE device, uint64_t& bytes);
// The alignment property, else the geometry's sector (physical = logical).
bool QuerySectorSizes(HANDLE device, uint32_t& logical, uint32_t& physical);
// The number N of \\.\PhysicalDriveN that the handle's disk is.
bool QueryDiskNumber(HANDLE device, DWORD& number);

// The disks a volume (\\.\C:, \\?\Volume{...}) lies on; empty when unanswered.
std::vector<DWORD> VolumeDiskNumbers(const std::wstring& volumeDevice);
// Every volume of the machine, as a device path without the trailing "\".
std::vector<std::wstring> VolumeDevices();

// The volume root ("C:\") of a path that may not exist yet, else its drive
// root as written; empty when neither is known.
std::wstring VolumeRootOf(const std::wstring& path);
// A volume's root (a letter, a mount folder) → \\?\Volume{...}, the device
// path that opens the volume; \\.\X: for a letter the system names no volume
// of; empty else.
std::wstring VolumeDeviceOf(const std::wstring& root);
std::wstring WithoutTrailingSlash(std::wstring path);
// The volume holding %SystemRoot%, as a device path.
std::wstring SystemVolumeDevice();

// HoldsSystem and HoldsMountedFileSystem of a device lying on these disks.
void DescribePlacement(const std::vector<DWORD>& disks, TDiskInfo& info);
// Model, serial, size and sectors of an open disk or volume, as far as answered.
void DescribeFromQueries(HANDLE device, TDiskInfo& info);
