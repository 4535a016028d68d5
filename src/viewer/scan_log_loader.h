#pragma once
// Reading the open log: checks a mapped file's bytes and publishes the log state.
#include <functional>
#include <string>

#include "open_log.h"
#include "scan_log.h"

// A log that passed the checks and is ready to be published.
struct TCheckedLog {
    TLogLayout Layout;
    std::string HeaderText;  // trimmed, converted to the ANSI code page
};

// Checks file's bytes and converts its header, publishing nothing. A file
// that is not a valid log raises the corrupt-log Exception naming file (a
// file another process writes may end in part of a record); one
// whose header or first records cannot be read raises ESysError
// (ReadFailedFormat): they are read through ReadFile, never from the view.
TCheckedLog CheckScanLog(const TMappedFile& file);

// The trimmed header text (ANSI code page) of a growing log's first bytes as
// a look read them (at least the header's length); empty when they are no header.
std::string GrowingHeaderText(const std::string& headerBytes);

// The records, header and path of a checked log of file, which must stay
// mapped while the value is in use (counted by the window's pass).
TScanLog ScanLogOfFile(const TMappedFile& file, TCheckedLog log);

// Checks log's file and makes its records log's; on failure, raised naming
// the file, the records stay as they were.
void ParseScanLog(TOpenLog& log);

// Maps and checks the file at path: a new open log, also when another
// process has it open for writing (then it may end in part of a record,
// which is left out). Tolerated writers are asked for only when the open
// without them fails; admitted ones from the start. Raises naming the file.
TOpenLog LoadScanLog(const std::wstring& path, TWriters writers = TWriters::Tolerated);

// Loads the file at path; only when it is a valid log does it become open
// (the previous one is freed). On any error open stays as it was.
// beforeRelease runs just before the previous log is freed: whatever still
// reads it stops there.
void ReplaceScanLog(TOpenLog& open, const std::wstring& path, const std::function<void()>& beforeRelease = {},
                    TWriters writers = TWriters::Tolerated);

// Maps open's file again at its size now and makes its first recordCount
// records open's, the header as it was: the view of a log that has grown.
// On any error (a file now shorter than those records is ReadFailedFormat)
// open stays as it was. beforeRelease runs just before the earlier view is
// released: whatever still reads that view stops there.
void TakeGrownView(TOpenLog& open, int32_t recordCount, const std::function<void()>& beforeRelease = {});

// log's path as it was opened (records shown without a file are known by
// their name alone).
std::wstring OpenLogPath(const TOpenLog& log);
