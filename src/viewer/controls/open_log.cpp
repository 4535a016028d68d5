#include "open_log.h"

#include "log_read.h"

TOpenLog OpenLog;

void CloseOpenLog() { OpenLog = {}; }

void CheckOpenLogWhole() {
    const TMappedFile* file = OpenLog.File.get();
    if (file) RaiseIfShorter(file->FileHandle, file->Path, file->SizeLow);
}
