// The log file through the viewer's own TMappedFile.
#include <windows.h>

#include "code_page_text.h"
#include "console.h"
#include "errors.h"
#include "log_file.h"
#include "zelkstat_process.h"
#include "log_fault_win.h"
#include "log_read.h"
#include "mapped_file.h"
#include "sys_error.h"

namespace {

// Opened for its attributes only: no access asked, every sharing allowed.
HANDLE OpenToLookAt(const std::string& path) {
    return CreateFileW(WideFrom(path, CP_UTF8).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// A pipe or a device is no log; a folder and every other failure get the
// viewer's own messages from TMappedFile.
void RefuseUnlessOnDisk(const std::string& path) {
    const HANDLE file = OpenToLookAt(path);
    if (file == INVALID_HANDLE_VALUE) return;
    const DWORD type = GetFileType(file);
    CloseHandle(file);
    if (type != FILE_TYPE_DISK) throw Exception(LoaderMessage(NotRegularFileFormat, path));
}

struct TFileIdentity {
    DWORD Volume = 0, IndexHigh = 0, IndexLow = 0;
    bool operator==(const TFileIdentity& other) const {
        return Volume == other.Volume && IndexHigh == other.IndexHigh && IndexLow == other.IndexLow;
    }
};

bool IdentityOf(HANDLE file, TFileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

}  // namespace

void LeaveLogMappingsToTheExit() { ZelkstatProcess.LeaveMappingsToTheExit = true; }

struct TLogFile::TMapping {
    std::unique_ptr<TMappedFile> File;  // its view known to the fault handler while it lives
    TFileIdentity Identity;
    ~TMapping() {
        if (ZelkstatProcess.LeaveMappingsToTheExit) (void)File.release();  // the process's end closes it
    }
};

TLogFile::TLogFile(const std::string& path) : mapping_(new TMapping) {
    WatchLogFaults();
    RefuseUnlessOnDisk(path);
    try {
        mapping_->File.reset(new TMappedFile(WideFrom(path, CP_UTF8)));
    } catch (const Exception& error) {
        // The viewer's message, its path whole: the tool speaks UTF-8.
        throw Exception(error.Utf8Text());
    }
    const TMappedFile& file = *mapping_->File;
    IdentityOf(file.FileHandle, mapping_->Identity);
    log_ = ReadLogImage(file.Data, file.SizeLow, path);
}

TLogFile::~TLogFile() = default;

void TLogFile::CheckWhole() const {
    if (const DWORD code = ShrinkCode(mapping_->File->FileHandle, mapping_->File->SizeLow))
        throw Exception(LoaderMessage(ReadFailedFormat, log_.Path) + "\n" + SysErrorUtf8(code));
}

bool TLogFile::IsAt(const std::string& path) const {
    const HANDLE file = OpenToLookAt(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    TFileIdentity identity;
    const bool same = IdentityOf(file, identity) && identity == mapping_->Identity;
    CloseHandle(file);
    return same;
}
