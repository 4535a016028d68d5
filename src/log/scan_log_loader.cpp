#include "scan_log_loader.h"

#include <windows.h>

#include <memory>

#include "categories.h"
#include "mapped_file.h"
#include "sys_error.h"

TCheckedLog CheckScanLog(const TMappedFile& file) {
    TCheckedLog log;
    if (!LocateLogParts(file.Data, file.SizeLow, log.Layout)) RaiseError(CorruptLogFormat, file.FileName, false);

    // The header is the only copy made; it is converted from the OEM code page in place.
    const TLogLayout& layout = log.Layout;
    log.HeaderText.assign(reinterpret_cast<const char*>(file.Data) + layout.HeaderBegin,
                          layout.HeaderEnd - layout.HeaderBegin);
    std::string& header = log.HeaderText;
    if (!header.empty()) OemToCharBuffA(header.data(), header.data(), DWORD(header.size()));
    return log;
}

void PublishScanLog(const TMappedFile& file, TCheckedLog log) {
    PublishLogRecords(file.Data, log.Layout, std::move(log.HeaderText));
    CategoryCounts = {};
}

void ParseScanLog() { PublishScanLog(*LogFile, CheckScanLog(*LogFile)); }

void ReplaceScanLog(const std::string& path, void (*beforeRelease)()) {
    // Everything that can fail happens before the open log is touched.
    auto file = std::make_unique<TMappedFile>(path);
    TCheckedLog log = CheckScanLog(*file);
    if (beforeRelease) beforeRelease();
    LogFileName = file->FileName;
    delete LogFile;
    LogFile = file.release();
    PublishScanLog(*LogFile, std::move(log));
}
