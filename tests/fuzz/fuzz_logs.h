#pragma once
// What the analysis targets make of their input: logs described as runs of
// records, so that a few bytes give a log long enough to cross the passes'
// chunks (a run may end just before, at or after a chunk's edge), times
// drawn near the bounds and thresholds that decide categories, and the
// tool's tables written out the plain way to compare with.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "categories.h"
#include "number_text.h"
#include "row_pieces.h"
#include "scan_record.h"
#include "text_out.h"

namespace fuzz {

// A failed check names itself, so that a finding says at once what broke.
inline void CheckAt(bool holds, const char* what, const char* file, int line) {
    if (holds) return;
    std::fprintf(stderr, "%s:%d: does not hold: %s\n", file, line, what);
    std::abort();
}
#define CHECK(holds) ::fuzz::CheckAt(holds, #holds, __FILE__, __LINE__)

// The bounds as the configuration store gives them (any order, the last one
// INT64_MAX), or as --bounds gives them: whole milliseconds, rising.
inline TCategoryBounds ReadBounds(FuzzedDataProvider& input) {
    TCategoryBounds bounds = DefaultBounds;
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: return bounds;
        case 1:
            for (int i = 0; i < CategoryCount - 1; ++i) bounds[i] = input.ConsumeIntegral<int64_t>();
            return bounds;
        default: {
            int64_t bound = input.ConsumeIntegralInRange<int64_t>(-1000, 1000) * 1000;
            for (int i = 0; i < CategoryCount - 1; ++i) {
                bounds[i] = bound;
                bound += input.ConsumeIntegralInRange<int64_t>(1, 100000) * 1000;
            }
            return bounds;
        }
    }
}

// Times near what decides a category or a slow block: each bound and each
// extra value given, one below and one above, and the extremes; or any time.
class TTimes {
public:
    explicit TTimes(const TCategoryBounds& bounds, std::initializer_list<int64_t> extra = {}) {
        for (int i = 0; i < CategoryCount - 1; ++i) AddNear(bounds[i]);
        for (int64_t value : extra) AddNear(value);
        for (int64_t value : {int64_t(0), int64_t(-1), INT64_MIN, INT64_MAX, int64_t(1) << 40}) values_.push_back(value);
    }
    int64_t Pick(FuzzedDataProvider& input) const {
        const size_t choice = input.ConsumeIntegralInRange<size_t>(0, values_.size());
        return choice < values_.size() ? values_[choice] : input.ConsumeIntegral<int64_t>();
    }

private:
    void AddNear(int64_t value) {
        values_.push_back(value);
        if (value > INT64_MIN) values_.push_back(value - 1);
        if (value < INT64_MAX) values_.push_back(value + 1);
    }
    std::vector<int64_t> values_;
};

// A run's length: a few records, or up to just around the next multiple of
// one of the seams (the chunk sizes of the code under test) after total.
inline int32_t RunLength(FuzzedDataProvider& input, int32_t total, const std::vector<int32_t>& seams,
                         int32_t maxRecords) {
    const int32_t room = maxRecords - total;
    if (room <= 0) return 0;
    const size_t choice = input.ConsumeIntegralInRange<size_t>(0, seams.size());
    if (choice == seams.size()) return std::min(room, input.ConsumeIntegralInRange<int32_t>(1, 40));
    const int32_t seam = seams[choice];
    const int32_t edge = (total / seam + input.ConsumeIntegralInRange<int32_t>(1, 2)) * seam +
                         input.ConsumeIntegralInRange<int32_t>(-3, 3);
    return std::max(1, std::min(room, edge - total));
}

// An LBA step: the usual block sizes, one, or anything (zero and falling ones too when any is true).
inline int64_t PickStep(FuzzedDataProvider& input, bool any) {
    switch (input.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: return 256;
        case 1: return 1;
        case 2: return 2048;
        case 3: return input.ConsumeIntegralInRange<int64_t>(1, 1 << 20);
        default: return any ? input.ConsumeIntegral<int64_t>() : input.ConsumeIntegralInRange<int64_t>(1, INT64_MAX / 4);
    }
}

// Up to four times cycled through a run (the last of the input's bytes may
// leave it one); wrapping LBAs by the run's step.
struct TRunShape {
    int64_t Step = 256;
    std::vector<int64_t> Times;
};
inline TRunShape ReadRunShape(FuzzedDataProvider& input, const TTimes& times, bool anyStep) {
    TRunShape shape;
    shape.Step = PickStep(input, anyStep);
    const int kinds = input.ConsumeIntegralInRange<int>(1, 4);
    for (int k = 0; k < kinds; ++k) shape.Times.push_back(times.Pick(input));
    return shape;
}

// A log of runs; at least one record. Steps may fall or wrap unless rising.
inline std::vector<TScanRecord> ReadLog(FuzzedDataProvider& input, const TTimes& times,
                                        const std::vector<int32_t>& seams, int32_t maxRecords, bool rising = false) {
    std::vector<TScanRecord> records;
    int64_t lba = input.ConsumeBool() ? 63 : input.ConsumeIntegral<int64_t>();
    if (rising) lba = std::min<int64_t>(lba, INT64_MAX / 2);
    for (int runs = input.ConsumeIntegralInRange<int>(1, 6); runs > 0 || records.empty(); --runs) {
        const int32_t length = RunLength(input, int32_t(records.size()), seams, maxRecords);
        if (length == 0) break;
        const TRunShape shape = ReadRunShape(input, times, !rising);
        for (int32_t i = 0; i < length; ++i) {
            if (rising && lba > INT64_MAX - shape.Step) break;
            records.push_back({lba, shape.Times[size_t(i) % shape.Times.size()]});
            lba = int64_t(uint64_t(lba) + uint64_t(shape.Step));
        }
        if (records.empty()) records.push_back({lba, shape.Times[0]});
    }
    return records;
}

// Records at an offset of 0 to 15 bytes in a buffer of exactly their size:
// a read past the last one is reported, and nothing may count on alignment.
class TRecordBuffer {
public:
    TRecordBuffer(const std::vector<TScanRecord>& records, unsigned shift)
        : bytes_(shift % 16 + records.size() * sizeof(TScanRecord)), shift_(shift % 16),
          count_(int32_t(records.size())) {
        if (!records.empty()) std::memcpy(bytes_.data() + shift_, records.data(), records.size() * sizeof(TScanRecord));
    }
    const TScanRecord* Records() const { return reinterpret_cast<const TScanRecord*>(bytes_.data() + shift_); }
    int32_t Count() const { return count_; }

private:
    std::vector<uint8_t> bytes_;
    size_t shift_;
    int32_t count_;
};

// All that a TTextOut hands its sink, appended.
class TCollected {
public:
    TCollected() : out_([this](const std::string& piece) { text_ += piece; }) {}
    TTextOut& Out() { return out_; }
    const std::string& Text() {
        out_.Flush();
        return text_;
    }

private:
    std::string text_;
    TTextOut out_;
};

// A number cell as the tables and CSV give it, the plain way.
inline std::string CellText(int64_t value, bool ms) { return ms ? MsText(value) : std::to_string(value); }

// A table of the tool as its definition says: two blanks before a row,
// columns left-aligned two blanks after the widest cell, the last unpadded.
inline std::string PlainTable(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths(header.size());
    for (size_t c = 0; c < header.size(); ++c) {
        widths[c] = Utf8Length(header[c]);
        for (const auto& row : rows) widths[c] = std::max(widths[c], Utf8Length(row[c]));
    }
    std::string out;
    auto line = [&](const std::vector<std::string>& cells) {
        out += "  ";
        for (size_t c = 0; c < cells.size(); ++c) {
            out += cells[c];
            if (c + 1 < cells.size()) out += std::string(widths[c] - Utf8Length(cells[c]) + 2, ' ');
        }
        out += "\n";
    };
    line(header);
    for (const auto& row : rows) line(row);
    return out;
}

// The lines of a CSV list under its header line.
inline std::string PlainCsv(const std::string& header, const std::vector<std::vector<std::string>>& rows) {
    std::string out = header;
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) out += (c ? "," : "") + row[c];
        out += "\n";
    }
    return out;
}

}  // namespace fuzz
