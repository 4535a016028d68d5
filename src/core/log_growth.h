#pragma once
// The rules of following a log that its scanner is still writing: what one
// look at the file (its size and its header now) means for what the viewer
// has taken so far. Only whole records are taken; a tail shorter than a
// record waits for the rest while the log grows.
#include <cstdint>
#include <string>

// A log that has not changed for this long is an ordinary log again, and
// the checks of an ordinary log hold from then on.
constexpr int64_t GrowthIdleMilliseconds = 5000;

// What has been taken of a growing log. Times are milliseconds of one
// monotonic clock; only their differences matter.
struct TLogGrowth {
    std::string FileName;        // for the messages, as the loader names it
    uint64_t Size = 0;           // the file's size at the last look
    uint32_t RecordsOffset = 0;  // the header's length: the records begin here
    int64_t RecordCount = 0;     // whole records taken
    std::string HeaderBytes;     // the file's first HeaderSpan() bytes as last seen
    int64_t LastChangeTime = 0;  // when the size or the header last changed
    bool Growing = true;         // false once it stopped: nothing more is taken
};

// One look at the file: its size and first bytes (at least the header's, and
// the length field's four) read now.
struct TLogLook {
    uint64_t Size = 0;
    std::string HeaderBytes;
    int64_t Time = 0;
    // The writer is known to have ended (its process is gone): once nothing
    // changed since the last look, the log is an ordinary one without waiting.
    bool WriterGone = false;
};

// What a look found. Several at once: a header rewritten with the last records.
struct TGrowthStep {
    int64_t FirstNewRecord = 0;  // the new whole records are [FirstNewRecord, EndOfNewRecords)
    int64_t EndOfNewRecords = 0;
    bool HeaderChanged = false;
    bool Stopped = false;               // an ordinary log from now on
    const char* ErrorFormat = nullptr;  // the loader's message (its "%s" the file) when the log cannot be followed
    bool HasNewRecords() const { return EndOfNewRecords > FirstNewRecord; }
};

// How many of the file's first bytes a look reads: the header, or the
// length field when the header is shorter.
uint32_t HeaderSpan(uint32_t recordsOffset);

// The state of a log opened while it is written, from its first look; the
// step names the records already whole. A header not yet whole, or of length
// 0, is the loader's message for a corrupt log.
TGrowthStep StartLogGrowth(std::string fileName, const TLogLook& look, TLogGrowth& growth);

// The next look at a growing log. A log that shrank or whose header length
// changed cannot be followed; one idle for GrowthIdleMilliseconds stops, and
// then a partial tail is the loader's message for a corrupt log. A look whose
// writer is gone stops as soon as it finds nothing new.
TGrowthStep TakeLook(TLogGrowth& growth, const TLogLook& look);
