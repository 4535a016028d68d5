#pragma once
// The log the viewer shows: its mapped file and the records, header and
// path that the windows read. The main window owns it; the views and the
// commands are given it.
#include <memory>

#include "mapped_file.h"
#include "scan_log.h"

struct TOpenLog {
    std::unique_ptr<TMappedFile> File;  // null for records shown without a file
    TScanLog Log;                       // into File's view
};

// Before the window thread touches log's view: a file shrunk from outside
// would fault at the first page past its new end, so its size is asked
// first, and a shorter file raises ESysError (ReadFailedFormat, the
// end-of-file reason) naming it. Nothing to check without a mapped file.
void CheckOpenLogWhole(const TOpenLog& log);
