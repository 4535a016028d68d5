/*
 * Checks a mapped log's file size before its view is read.
 */
#include "open_log.h"

#include "log_read.h"

void CheckOpenLogWhole(const TOpenLog& log) {
    const TMappedFile* file = log.File.get();
    if (file) RaiseIfShorter(file->FileHandle, file->Path, file->SizeLow);
}
