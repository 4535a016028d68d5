#include "scan_log_loader.h"

#include <windows.h>

#include "mapped_file.h"
#include "scan_log.h"
#include "sys_error.h"

void ParseScanLog() {
    TLogLayout layout;
    if (!LocateLogParts(LogFile->Data, LogFile->SizeLow, layout)) RaiseError(CorruptLogFormat, LogFileName, false);

    // The header is the only copy made; it is converted from the OEM code page in place.
    std::string header(reinterpret_cast<const char*>(LogFile->Data) + layout.HeaderBegin,
                       layout.HeaderEnd - layout.HeaderBegin);
    if (!header.empty()) OemToCharBuffA(header.data(), header.data(), DWORD(header.size()));
    PublishLog(LogFile->Data, layout, std::move(header));
}
