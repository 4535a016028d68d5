#pragma once
// The log the viewer shows: its mapped file and the records, header and
// path that the windows read.
#include <memory>

#include "mapped_file.h"
#include "scan_log.h"

struct TOpenLog {
    std::unique_ptr<TMappedFile> File;  // null for records shown without a file
    TScanLog Log;                       // into File's view
};

// The program's one open log, read and replaced on the window thread only.
extern TOpenLog OpenLog;

// Frees the open log's file and forgets the records that pointed into its view.
void CloseOpenLog();

// Before the window thread touches the open log's view: a file shrunk from
// outside would fault at the first page past its new end, so its size is
// asked first, and a shorter file raises ESysError (ReadFailedFormat, the
// end-of-file reason) naming it. Nothing to check without a mapped file.
void CheckOpenLogWhole();
