/*
 * Follows a log while it is being written, with all state kept in TLogGrowth. StartLogGrowth
 * resets that state and checks the header, then each TakeLook compares a new look with the last
 * one and reports new whole records as a range. Failure and Stop clear Growing, after which
 * TakeLook returns an empty step.
 */
#include "log_growth.h"

#include <algorithm>

#include "errors.h"
#include "scan_log.h"
#include "scan_record.h"

namespace {

constexpr uint32_t LengthFieldSize = 4;

TGrowthStep Failure(TLogGrowth& growth, const char* format) {
    growth.Growing = false;
    TGrowthStep step;
    step.ErrorFormat = format;
    return step;
}

int64_t WholeRecords(uint64_t size, uint32_t recordsOffset) {
    // The division drops a partial tail: with records at 20, sizes 116 and 120 both give 6. The
    // size must not be below recordsOffset, or the unsigned difference wraps; StartLogGrowth
    // checks this, and TakeLook refuses a log that shrank.
    return int64_t((size - recordsOffset) / sizeof(TScanRecord));
}

// The records whole now beyond those taken; a size past what the loader maps is its message.
TGrowthStep TakeWholeRecords(TLogGrowth& growth, uint64_t size) {
    // Checked before Size is stored, so the cast to 32 bits in Stop loses nothing.
    if (size > UINT32_MAX) return Failure(growth, TooLargeFormat);
    growth.Size = size;
    TGrowthStep step;
    step.FirstNewRecord = growth.RecordCount;
    step.EndOfNewRecords = std::max(growth.RecordCount, WholeRecords(size, growth.RecordsOffset));
    growth.RecordCount = step.EndOfNewRecords;
    return step;
}

// The checks of an ordinary log, on what the header bytes and the size say.
TGrowthStep Stop(TLogGrowth& growth) {
    growth.Growing = false;
    TLogLayout layout;
    const auto* head = reinterpret_cast<const uint8_t*>(growth.HeaderBytes.data());
    if (!LocateLogParts(head, uint32_t(growth.Size), layout)) return Failure(growth, CorruptLogFormat);
    TGrowthStep step;
    step.Stopped = true;
    return step;
}

}  // namespace

// A header length of 1 to 3 still needs all four bytes of the length field, which TakeLook
// compares.
uint32_t HeaderSpan(uint32_t recordsOffset) { return std::max(recordsOffset, LengthFieldSize); }

TGrowthStep StartLogGrowth(std::string fileName, const TLogLook& look, TLogGrowth& growth) {
    growth = {};
    growth.FileName = std::move(fileName);
    growth.LastChangeTime = look.Time;
    // The length field must be there in full before LogHeaderLength is given the bytes.
    if (look.HeaderBytes.size() < LengthFieldSize) return Failure(growth, CorruptLogFormat);
    const uint32_t headerLength = LogHeaderLength(reinterpret_cast<const uint8_t*>(look.HeaderBytes.data()));
    if (headerLength == 0 || headerLength > look.Size || look.HeaderBytes.size() < HeaderSpan(headerLength))
        return Failure(growth, CorruptLogFormat);
    growth.RecordsOffset = headerLength;
    growth.HeaderBytes = look.HeaderBytes.substr(0, HeaderSpan(headerLength));
    return TakeWholeRecords(growth, look.Size);
}

TGrowthStep TakeLook(TLogGrowth& growth, const TLogLook& look) {
    if (!growth.Growing) return {};
    if (look.Size < growth.Size) return Failure(growth, ReadFailedFormat);
    const uint32_t span = HeaderSpan(growth.RecordsOffset);
    if (look.HeaderBytes.size() < span) return Failure(growth, ReadFailedFormat);
    // Another header length means other records: not the log whose records were taken.
    if (look.HeaderBytes.compare(0, LengthFieldSize, growth.HeaderBytes, 0, LengthFieldSize) != 0)
        return Failure(growth, ReadFailedFormat);

    const bool headerChanged = look.HeaderBytes.compare(0, span, growth.HeaderBytes) != 0;
    if (headerChanged) growth.HeaderBytes = look.HeaderBytes.substr(0, span);
    if (headerChanged || look.Size > growth.Size) growth.LastChangeTime = look.Time;
    const bool unchanged = !headerChanged && look.Size == growth.Size;
    // A look that found a change has just set LastChangeTime to its own time, so the idle test
    // holds only for an unchanged one. Stop can therefore rely on the Size and HeaderBytes already
    // stored.
    if ((look.WriterGone && unchanged) || look.Time - growth.LastChangeTime >= GrowthIdleMilliseconds)
        return Stop(growth);

    TGrowthStep step = TakeWholeRecords(growth, look.Size);
    step.HeaderChanged = headerChanged;
    return step;
}
