#include "scan_log_loader.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "categories.h"
#include "code_page_text.h"
#include "log_read.h"
#include "mapped_file.h"
#include "open_log.h"
#include "sys_error.h"

namespace {

// The records read with the header at an open: more than a first screen shows.
constexpr uint32_t FirstScreenBytes = 64 * 1024;

// The bytes that the checks look at and the first screen shows: the header
// and up to FirstScreenBytes of records after it, read through ReadFile. A
// medium that fails there gives an open that failed, with the system's
// reason, before the file is the open log, where a touch of the view would
// fault.
std::vector<uint8_t> ReadLogHead(const TMappedFile& file) {
    std::vector<uint8_t> head(std::min<uint32_t>(file.SizeLow, FirstScreenBytes));
    ReadLogBytes(file.FileHandle, file.Path, file.SizeLow, 0, head.data(), DWORD(head.size()));
    if (head.size() < 4) return head;  // not even a header's length: not a log
    const uint32_t headerLength = LogHeaderLength(head.data());
    if (headerLength >= file.SizeLow) return head;  // not a log, or a header alone: the checks need no more
    const uint32_t wanted = uint32_t(std::min(uint64_t(file.SizeLow), uint64_t(headerLength) + FirstScreenBytes));
    if (wanted > head.size()) {
        const size_t had = head.size();
        head.resize(wanted);
        ReadLogBytes(file.FileHandle, file.Path, file.SizeLow, had, head.data() + had, DWORD(wanted - had));
    }
    return head;
}

// The size the checks take: a log another process writes may end in part of
// a record, which is taken once it is whole.
uint32_t CheckedSize(const TMappedFile& file, const std::vector<uint8_t>& head) {
    const uint32_t headerLength = LogHeaderLength(head.data());
    if (!file.BeingWritten || headerLength == 0 || headerLength >= file.SizeLow) return file.SizeLow;
    return file.SizeLow - (file.SizeLow - headerLength) % sizeof(TScanRecord);
}

// The trimmed header text of a located log, converted from the OEM code
// page in place: the only copy kept.
std::string HeaderTextOf(const uint8_t* head, const TLogLayout& layout) {
    std::string header(reinterpret_cast<const char*>(head) + layout.HeaderBegin, layout.HeaderEnd - layout.HeaderBegin);
    if (!header.empty()) OemToCharBuffA(header.data(), header.data(), DWORD(header.size()));
    return header;
}

// A log another process writes may hold its header alone so far: its
// records are taken as they come.
bool HeaderAloneBesideWriter(const TMappedFile& file, const std::vector<uint8_t>& head) {
    return file.BeingWritten && head.size() == file.SizeLow && LogHeaderLength(head.data()) == file.SizeLow;
}

// The parts of a log whose records may not be there yet: only its header
// is looked at, as if a whole record came after it.
bool LocateHeaderAlone(const uint8_t* head, TLogLayout& layout) {
    if (!LocateLogParts(head, LogHeaderLength(head) + sizeof(TScanRecord), layout)) return false;
    layout.RecordCount = 0;
    return true;
}

}  // namespace

TCheckedLog CheckScanLog(const TMappedFile& file) {
    const std::vector<uint8_t> head = ReadLogHead(file);
    TCheckedLog log;
    // Of a valid log the checks look at the header only, which head holds whole.
    const bool located = head.size() >= 4 && (HeaderAloneBesideWriter(file, head)
                                                  ? LocateHeaderAlone(head.data(), log.Layout)
                                                  : LocateLogParts(head.data(), CheckedSize(file, head), log.Layout));
    if (!located) RaiseError(CorruptLogFormat, file.Path, false);
    log.HeaderText = HeaderTextOf(head.data(), log.Layout);
    return log;
}

std::string GrowingHeaderText(const std::string& headerBytes) {
    const auto* head = reinterpret_cast<const uint8_t*>(headerBytes.data());
    TLogLayout layout;
    if (headerBytes.size() < 4 || !LocateHeaderAlone(head, layout) || layout.HeaderEnd > headerBytes.size())
        return std::string();
    return HeaderTextOf(head, layout);
}

TScanLog ScanLogOfFile(const TMappedFile& file, TCheckedLog log) {
    return ScanLogOf(file.Data, log.Layout, file.FileName, std::move(log.HeaderText));
}

void ParseScanLog(TOpenLog& log) { log.Log = ScanLogOfFile(*log.File, CheckScanLog(*log.File)); }

TOpenLog LoadScanLog(const std::wstring& path, TWriters writers) {
    TOpenLog log;
    // A log that a scan still writes opens too, and is followed as it grows.
    log.File = std::make_unique<TMappedFile>(path, writers);
    log.Log = ScanLogOfFile(*log.File, CheckScanLog(*log.File));
    return log;
}

void ReplaceScanLog(TOpenLog& open, const std::wstring& path, const std::function<void()>& beforeRelease,
                    TWriters writers) {
    // Everything that can fail happens before the open log is touched.
    TOpenLog loaded = LoadScanLog(path, writers);
    if (beforeRelease) beforeRelease();
    open = std::move(loaded);  // the previous file goes here
}

void TakeGrownView(TOpenLog& open, int32_t recordCount, const std::function<void()>& beforeRelease) {
    const ptrdiff_t recordsOffset = reinterpret_cast<const uint8_t*>(open.Log.Records) - open.File->Data;
    std::unique_ptr<TMappedFile> grown = open.File->MapAgain();
    // Shrunk since the look that counted the records: the end-of-file reason, as a read past the end gives.
    if (uint64_t(recordsOffset) + uint64_t(recordCount) * sizeof(TScanRecord) > grown->SizeLow)
        throw ESysError(ReadFailedFormat, grown->Path, ERROR_HANDLE_EOF);
    if (beforeRelease) beforeRelease();
    open.Log.Records = reinterpret_cast<const TScanRecord*>(grown->Data + recordsOffset);
    open.Log.RecordCount = recordCount;
    open.File = std::move(grown);  // the earlier view goes here
}

std::wstring OpenLogPath(const TOpenLog& log) {
    return log.File ? log.File->Path : WideFrom(log.Log.FileName, CP_ACP);
}
