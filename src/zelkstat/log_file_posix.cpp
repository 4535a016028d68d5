// The log file through mmap: the viewer's checks in the viewer's order.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errors.h"
#include "log_file.h"
#include "zelkstat_process.h"
#include "log_views.h"

// The flag is read when a mapping is destroyed, so it also covers logs opened before this call.
void LeaveLogMappingsToTheExit() { ZelkstatProcess.LeaveMappingsToTheExit = true; }

// Owns the descriptor, the mapping and the view slot. Each starts at a value meaning "not held",
// so when the TLogFile constructor throws halfway, the destructor releases just what was obtained.
struct TLogFile::TMapping {
    int File = -1;
    void* Data = MAP_FAILED;
    size_t Size = 0;
    int View = -1;  // the slot in log_views, once mapped
    dev_t Device = 0;
    ino_t Inode = 0;
    ~TMapping() {
        if (ZelkstatProcess.LeaveMappingsToTheExit) return;
        // The view is forgotten before the unmapping, so the fault handler never finds a log at
        // addresses that are no longer its own.
        if (View >= 0) ForgetLogView(View);
        if (Data != MAP_FAILED) munmap(Data, Size);
        if (File >= 0) close(File);
    }
};

namespace {

// The code comes as an argument, so building the message cannot disturb it through errno.
[[noreturn]] void RaiseSystemError(const char* format, const std::string& path, int code) {
    throw Exception(LoaderMessage(format, path) + "\n" + std::strerror(code));
}

// Without O_NONBLOCK a FIFO's open waits for a writer, for ever.
int OpenWithoutWaiting(const std::string& path) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file >= 0) fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    return file;
}

}  // namespace

TLogFile::TLogFile(const std::string& path) : mapping_(new TMapping) {
    mapping_->File = OpenWithoutWaiting(path);
    if (mapping_->File < 0) RaiseSystemError(OpenFailedFormat, path, errno);
    struct stat info;
    // Asks the open descriptor, not the path, so the checks hold for the very file that is mapped
    // even if the path is replaced meanwhile.
    if (fstat(mapping_->File, &info) != 0) RaiseSystemError(SizeFailedFormat, path, errno);
    // A folder cannot be opened as a file on Windows either.
    if (S_ISDIR(info.st_mode)) RaiseSystemError(OpenFailedFormat, path, EISDIR);
    if (!S_ISREG(info.st_mode)) throw Exception(LoaderMessage(NotRegularFileFormat, path));
    mapping_->Device = info.st_dev;
    mapping_->Inode = info.st_ino;
    const uint64_t size = uint64_t(info.st_size);
    if (size > 0xFFFFFFFFu) throw Exception(LoaderMessage(TooLargeFormat, path));
    // This also keeps an empty file from mmap, which refuses a length of 0.
    if (size < 4) throw Exception(LoaderMessage(TooSmallFormat, path));
    if (sizeof(size_t) < 8 && size > SIZE_MAX) RaiseSystemError(ViewFailedFormat, path, ENOMEM);

    mapping_->Size = size_t(size);
    mapping_->Data = mmap(nullptr, mapping_->Size, PROT_READ, MAP_SHARED, mapping_->File, 0);
    if (mapping_->Data == MAP_FAILED) RaiseSystemError(ViewFailedFormat, path, errno);
    // Only a hint for read-ahead, so its result is not checked.
    madvise(mapping_->Data, mapping_->Size, MADV_SEQUENTIAL);
    // Registered before ReadLogImage reads the pages, so that a fault during the parsing is
    // already known as this log's. The descriptor goes along because the fault's reporter reads
    // through it.
    mapping_->View =
        RememberLogView({static_cast<const uint8_t*>(mapping_->Data), mapping_->Size, path, mapping_->File});
    log_ = ReadLogImage(static_cast<const uint8_t*>(mapping_->Data), uint32_t(size), path);
}

TLogFile::~TLogFile() = default;

void TLogFile::CheckWhole() const {
    struct stat info;
    if (fstat(mapping_->File, &info) != 0) RaiseSystemError(ReadFailedFormat, log_.Path, errno);
    // Only a shorter file is refused; one that has grown since still holds all the bytes mapped.
    if (uint64_t(info.st_size) < mapping_->Size)
        throw Exception(LoaderMessage(ReadFailedFormat, log_.Path) + "\n" + LogShrankText);
}

bool TLogFile::IsAt(const std::string& path) const {
    struct stat info;
    // stat follows symbolic links, and hard links share an inode, so both count as this file; a
    // path that cannot be examined does not.
    return stat(path.c_str(), &info) == 0 && info.st_dev == mapping_->Device && info.st_ino == mapping_->Inode;
}
