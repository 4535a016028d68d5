#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "aligned_buffer.h"
#include "block_device.h"
#include "errors.h"
#include "scan_messages.h"
#include "sysfs_block.h"

namespace {

[[noreturn]] void CannotOpen(const std::string& path, const std::string& reason) {
    throw Exception(DeviceOpenFailedText(path, reason));
}

std::string OpenReason(int code) {
    // Without root a disk is not ours to read; with it, the system said no for its own reasons.
    if ((code == EACCES || code == EPERM) && geteuid() != 0)
        return std::string(std::strerror(code)) + " (диск читают с правами root)";
    if (code == EINVAL) return "Эта файловая система не читается мимо кэша (O_DIRECT)";
    return std::strerror(code);
}

// The smallest size an O_DIRECT read of this file takes: 512 on most file
// systems, the device's sector on others.
uint32_t DirectAlignment(int file) {
    TAlignedBuffer buffer(ReadAlignment, ReadAlignment);
    for (uint32_t size = 512; size < ReadAlignment; size *= 2)
        if (pread(file, buffer.Data(), size, 0) >= 0 || errno != EINVAL) return size;
    return ReadAlignment;
}

void DescribeBlockDevice(int file, const struct stat& info, TDiskInfo& disk) {
    uint64_t bytes = 0;
    int logical = 0;
    unsigned int physical = 0;
    if (ioctl(file, BLKGETSIZE64, &bytes) == 0) disk.SizeBytes = bytes;
    if (ioctl(file, BLKSSZGET, &logical) == 0 && logical > 0) disk.LogicalSector = uint32_t(logical);
    if (ioctl(file, BLKPBSZGET, &physical) == 0 && physical > 0) disk.PhysicalSector = physical;
    const std::string folder = WholeDiskFolder(info.st_rdev);
    if (folder.empty()) return;
    disk.Model = SysModel(folder);
    disk.Serial = SysSerial(folder);
    disk.BackingFile = SysBackingFile(folder);
}

class TPosixBlockDevice : public TBlockDevice {
public:
    TPosixBlockDevice(int file, TDiskInfo info, const struct stat& status)
        : file_(file), info_(std::move(info)), status_(status) {}
    ~TPosixBlockDevice() override { close(file_); }
    const TDiskInfo& Info() const override { return info_; }
    const struct stat& Status() const { return status_; }

    TReadResult Read(uint64_t offset, uint32_t length, void* buffer, uint32_t& bytesRead,
                     std::string& reason) override {
        bytesRead = 0;
        while (bytesRead < length) {
            const ssize_t got = pread(file_, static_cast<char*>(buffer) + bytesRead, length - bytesRead,
                                      off_t(offset + bytesRead));
            if (got < 0 && errno == EINTR) continue;  // a stop signal: the block is still read whole
            if (got == 0) return TReadResult::EndOfDevice;
            if (got < 0) return Failure(errno, reason);
            bytesRead += uint32_t(got);
        }
        return TReadResult::Done;
    }

private:
    // ENODEV and ENXIO: the device is gone; so is one whose name went with it.
    TReadResult Failure(int code, std::string& reason) {
        reason = std::strerror(code);
        struct stat now;
        if (code == ENODEV || code == ENXIO) return TReadResult::Gone;
        if (stat(info_.Path.c_str(), &now) != 0 && errno == ENOENT) {
            reason = std::string(std::strerror(code)) + "; " + std::strerror(ENOENT);
            return TReadResult::Gone;
        }
        return TReadResult::Failed;
    }

    int file_;
    TDiskInfo info_;
    struct stat status_;
};

// The device number a path's file system lives on: the log's, or its
// folder's while the log does not exist yet.
bool FileSystemOf(const std::string& path, dev_t& device) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        device = info.st_dev;
        return true;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (stat(folder.c_str(), &info) != 0) return false;
    device = info.st_dev;
    return true;
}

}  // namespace

std::unique_ptr<TBlockDevice> OpenBlockDevice(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) CannotOpen(path, OpenReason(errno));
    if (S_ISDIR(info.st_mode)) CannotOpen(path, FolderNotDiskReason);
    if (!S_ISBLK(info.st_mode) && !S_ISREG(info.st_mode))
        CannotOpen(path, "Это не диск и не файл образа (не блочное устройство и не обычный файл)");
    // Read-only: nothing of this program can write the disk.
    const int file = open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    if (file < 0) CannotOpen(path, OpenReason(errno));
    TDiskInfo disk;
    disk.Path = path;
    if (S_ISBLK(info.st_mode)) {
        DescribeBlockDevice(file, info, disk);
    } else {
        disk.SizeBytes = uint64_t(info.st_size);
        disk.LogicalSector = disk.PhysicalSector = DirectAlignment(file);
    }
    return std::make_unique<TPosixBlockDevice>(file, disk, info);
}

bool IsOnDevice(const TBlockDevice& device, const std::string& logPath) {
    const auto* posix = dynamic_cast<const TPosixBlockDevice*>(&device);
    if (!posix) return false;
    const struct stat& scanned = posix->Status();
    // An image scanned as a file is refused only as its own log.
    if (S_ISREG(scanned.st_mode)) {
        struct stat log;
        return stat(logPath.c_str(), &log) == 0 && log.st_dev == scanned.st_dev && log.st_ino == scanned.st_ino;
    }
    // A disk: the log's file system on it or on one of its partitions. A
    // loop device's backing file lies elsewhere, so a log beside it is fine.
    dev_t logDevice;
    if (!FileSystemOf(logPath, logDevice)) return false;
    const std::string disk = WholeDiskFolder(scanned.st_rdev);
    return !disk.empty() && WholeDiskFolder(logDevice) == disk;
}
