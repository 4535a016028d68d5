// The log file through the viewer's own TMappedFile.
#include <windows.h>

#include "console.h"
#include "errors.h"
#include "mapped_file.h"
#include "log_file.h"

namespace {

bool LeaveToTheExit = false;

}  // namespace

void LeaveLogMappingsToTheExit() { LeaveToTheExit = true; }

struct TLogFile::TMapping {
    std::unique_ptr<TMappedFile> File;
    ~TMapping() {
        if (LeaveToTheExit) (void)File.release();  // the process's end closes it
    }
};

TLogFile::TLogFile(const std::string& path) : mapping_(new TMapping) {
    try {
        // The viewer opens files by their ANSI name, as it names them in its messages.
        mapping_->File.reset(new TMappedFile(AnsiFromUtf8(path)));
    } catch (const Exception& error) {
        throw Exception(Utf8FromAnsi(error.Message()));
    }
    log_ = ReadLogImage(mapping_->File->Data, mapping_->File->SizeLow, path);
}

TLogFile::~TLogFile() = default;
