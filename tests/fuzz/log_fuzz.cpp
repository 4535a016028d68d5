// Any bytes as a whole log file: the loader's size rule, the checks that
// locate the parts, the header trim and the publication with its recount.
// The buffer is exactly the file's size, so any read past it is reported.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "categories.h"
#include "scan_log.h"

namespace {

constexpr uint32_t LengthFieldSize = 4;
constexpr uint32_t RecordSize = 16;

bool IsBlank(uint8_t byte) { return byte == 9 || byte == 10 || byte == 13 || byte == 32; }

void Check(bool holds) {
    if (!holds) std::abort();
}

// The acceptance rule by its definition, apart from the code under test.
bool IsValidLog(const uint8_t* data, uint32_t size) {
    const uint32_t length =
        uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    return length >= 1 && length < size && (size - length) % RecordSize == 0;
}

void CheckLayout(const uint8_t* data, uint32_t size, const TLogLayout& layout) {
    const uint32_t length = layout.RecordsOffset;
    Check(length >= 1 && length < size);
    Check(layout.RecordCount >= 1 && uint64_t(layout.RecordCount) * RecordSize == size - length);

    // The text lies inside the header block, never in the length field or the records.
    Check(layout.HeaderBegin >= LengthFieldSize && layout.HeaderBegin <= layout.HeaderEnd);
    Check(layout.HeaderEnd <= (length > LengthFieldSize ? length : LengthFieldSize));
    if (length <= LengthFieldSize) Check(layout.HeaderBegin == layout.HeaderEnd);

    // Exactly the blanks at either end are cut.
    for (uint32_t i = LengthFieldSize; i < layout.HeaderBegin; ++i) Check(IsBlank(data[i]));
    for (uint32_t i = layout.HeaderEnd; i < length; ++i) Check(IsBlank(data[i]));
    if (layout.HeaderBegin < layout.HeaderEnd)
        Check(!IsBlank(data[layout.HeaderBegin]) && !IsBlank(data[layout.HeaderEnd - 1]));
}

void CheckPublished(const uint8_t* data, const TLogLayout& layout, const TScanLog& log) {
    Check(reinterpret_cast<const uint8_t*>(log.Records) == data + layout.RecordsOffset);
    Check(log.RecordCount == layout.RecordCount);
    int64_t total = 0;
    for (int32_t count : CountCategories(log.Records, log.RecordCount, DefaultBounds)) {
        Check(count >= 0);
        total += count;
    }
    Check(total == log.RecordCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The mapped file refuses these sizes before anything reads the bytes.
    if (size < LengthFieldSize || uint64_t(size) > UINT32_MAX) return 0;
    const uint32_t fileSize = uint32_t(size);

    TLogLayout layout;
    const bool located = LocateLogParts(data, fileSize, layout);
    Check(located == IsValidLog(data, fileSize));
    if (!located) return 0;
    CheckLayout(data, fileSize, layout);

    // As the loader does: the header is the only copy, then the records are published in place.
    std::string header(reinterpret_cast<const char*>(data) + layout.HeaderBegin, layout.HeaderEnd - layout.HeaderBegin);
    const TScanLog log = ScanLogOf(data, layout, "", std::move(header));
    CheckPublished(data, layout, log);
    Check(log.HeaderText.compare(0, std::string::npos, reinterpret_cast<const char*>(data) + layout.HeaderBegin,
                                 layout.HeaderEnd - layout.HeaderBegin) == 0);
    return 0;
}
