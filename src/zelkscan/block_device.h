#pragma once
// A disk (or a regular file taken as one) opened for reading only: what it
// is and its blocks, read with the system's cache bypassed so that a read's
// time is the medium's. One implementation a platform (block_device_posix.cpp,
// block_device_win.cpp); nothing here can write the device.
#include <cstdint>
#include <memory>
#include <string>

#include "disk_info.h"

// How one read ended.
enum class TReadResult { Done, Failed, EndOfDevice, Gone };

class TBlockDevice {
public:
    virtual ~TBlockDevice() = default;
    virtual const TDiskInfo& Info() const = 0;
    // Reads length bytes at offset (both multiples of the logical sector)
    // into buffer, aligned as AlignedBuffer gives. bytesRead tells how much
    // came before the end of the device. Failed: this block is unreadable
    // (EIO and the like); Gone: the device itself went away (a pulled cable),
    // reason then holds the system's text.
    virtual TReadResult Read(uint64_t offset, uint32_t length, void* buffer, uint32_t& bytesRead,
                             std::string& reason) = 0;
};

// Opens path read-only, unbuffered. Raises Exception with a Russian message
// naming the path and the system's reason (missing, a folder, no rights).
std::unique_ptr<TBlockDevice> OpenBlockDevice(const std::string& path);

// Whether the file at logPath lies on the device (a log written onto the disk
// being scanned is refused).
bool IsOnDevice(const TBlockDevice& device, const std::string& logPath);
