#pragma once
// One scan from start to end over an opened device and log: the plan from
// the options and the device, the header first, the records, the header's
// last state. Platform neutral, so that the tests run it on a fake device.
#include <string>

#include "block_device.h"
#include "log_output.h"
#include "scan_header.h"
#include "scan_options.h"
#include "scan_request.h"  // the exit codes, which the viewer reads back
#include "surface_scan.h"
#include "text_out.h"

struct TScanJob {
    TScanClock& Clock;
    TStopCheck Stop;
    TProgressSink Progress;
    std::string Program = "zelkscan";  // with the version, for the header
};

// Raises TScanUsageError when --from or --to lie beyond the device's end:
// before the log is made, so that a wrong range leaves no file.
void CheckScanRange(const TDiskInfo& device, const TScanOptions& options);

// The header a scan of device with options starts with.
TScanHeader StartingHeader(const TDiskInfo& device, const TScanOptions& options, const std::string& program);

// Scans into log, a new one or (options.Resume) one to continue; returns
// the exit code. Raises TScanUsageError for a range outside the device, and
// Exception for a log that cannot be resumed (nothing changed then) or
// written. A stop or a vanished device still leaves the header marked.
// err gets the message of a device that went away.
int ScanDevice(TBlockDevice& device, TLogOutput& log, const TScanOptions& options, const TScanJob& job,
               TTextOut& err);
