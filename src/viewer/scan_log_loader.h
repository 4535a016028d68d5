#pragma once
// Reading the open log: checks a mapped file's bytes and publishes the log state.
#include <string>

#include "scan_log.h"

class TMappedFile;

// A log that passed the checks and is ready to be published.
struct TCheckedLog {
    TLogLayout Layout;
    std::string HeaderText;  // trimmed, converted to the ANSI code page
};

// Checks file's bytes and converts its header, publishing nothing. A file
// that is not a valid log raises the corrupt-log Exception naming file; one
// whose header or first records cannot be read raises ESysError
// (ReadFailedFormat): they are read through ReadFile, never from the view.
TCheckedLog CheckScanLog(const TMappedFile& file);

// Publishes LogHeaderText, LogRecords and RecordCount of a checked log
// (counted by the window's pass); file must stay mapped while it is the
// open log.
void PublishScanLog(const TMappedFile& file, TCheckedLog log);

// Checks and publishes LogFile, naming LogFileName in the error. On failure
// nothing is published.
void ParseScanLog();

// Maps and checks the file at path; only when it is a valid log does it
// become LogFile (the previous one is freed) and get published, with
// LogFileName naming it. On any error the open log stays as it was.
// beforeRelease runs just before the previous log is freed: whatever still
// reads it stops there.
void ReplaceScanLog(const std::wstring& path, void (*beforeRelease)() = nullptr);
