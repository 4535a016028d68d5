/*
 * Keeps the scan's log in a POSIX file descriptor. The two factory functions open the file and
 * hand the descriptor to an object that closes it when destroyed. Reads and writes name their own
 * offsets, so no call depends on a file position left by another, and each failure becomes an
 * Exception with the log's path.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errors.h"
#include "log_output.h"
#include "scan_messages.h"

namespace {

class TPosixLogOutput : public TLogOutput {
public:
    TPosixLogOutput(int file, std::string path) : file_(file), path_(std::move(path)) {}
    ~TPosixLogOutput() override { close(file_); }

    uint64_t Size() override {
        struct stat info;
        if (fstat(file_, &info) != 0) throw Exception(LogReadFailedText(path_, std::strerror(errno)));
        return uint64_t(info.st_size);
    }

    void ReadAt(uint64_t offset, void* data, uint32_t size) override {
        // pread may return fewer bytes than asked, so the loop goes on from done until size is
        // reached. A signal (EINTR) only repeats the call; 0 means the file ended too early, and
        // errno says nothing then.
        for (uint32_t done = 0; done < size;) {
            const ssize_t got = pread(file_, static_cast<char*>(data) + done, size - done, off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) throw Exception(LogReadFailedText(path_, got == 0 ? LogShorterReason : std::strerror(errno)));
            done += uint32_t(got);
        }
    }

    void WriteAt(uint64_t offset, const void* data, uint32_t size) override {
        for (uint32_t done = 0; done < size;) {
            const ssize_t put = pwrite(file_, static_cast<const char*>(data) + done, size - done, off_t(offset + done));
            if (put < 0 && errno == EINTR) continue;
            // A write of 0 bytes sets no errno, so it is reported as a full disk; repeating it
            // could loop forever.
            if (put <= 0) Fail(put == 0 ? ENOSPC : errno);
            done += uint32_t(put);
        }
    }

    void Truncate(uint64_t size) override {
        if (ftruncate(file_, off_t(size)) != 0) Fail(errno);
    }

    void Flush() override {
        // EINVAL means that this kind of file cannot be synchronized, which is no failed write.
        if (fdatasync(file_) != 0 && errno != EINVAL) Fail(errno);
    }

private:
    [[noreturn]] void Fail(int code) { throw Exception(LogWriteFailedText(path_, std::strerror(code))); }
    int file_;
    std::string path_;
};

}  // namespace

std::unique_ptr<TLogOutput> CreateLogOutput(const std::string& path) {
    // O_EXCL: an existing log is never overwritten, not even by a race.
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // EEXIST gets its own message, so it is tested before the general failure.
    if (file < 0 && errno == EEXIST) throw Exception(LogExistsText(path));
    if (file < 0) throw Exception(LogOpenFailedText(path, std::strerror(errno)));
    return std::make_unique<TPosixLogOutput>(file, path);
}

std::unique_ptr<TLogOutput> OpenLogOutputToResume(const std::string& path) {
    const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (file < 0) throw Exception(LogOpenFailedText(path, std::strerror(errno)));
    struct stat info;
    // Only a regular file can be resumed, as sizes, offsets and truncation are needed. No object
    // owns the descriptor yet, so it is closed here before the throw.
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(file);
        throw Exception(LogOpenFailedText(path, "Это не обычный файл"));
    }
    return std::make_unique<TPosixLogOutput>(file, path);
}
