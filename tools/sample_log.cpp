/*
 * Builds the bytes of a synthetic scan log, in memory or on disk: a header followed by fixed-size
 * records holding a block address and a time. MakeSampleLog and WriteSampleLog both go through
 * PlanImage, which validates the options and fixes the image's size, and then FillImage, which can
 * produce whatever byte range it is asked for. FillImage gets each record's time from
 * SampleLogTime, which chooses between the unreadable marker, RescanTime and SampleTime. Nothing
 * random is kept between calls, since Draw hashes seed, stream and position afresh, so ranges can
 * be filled in whatever order.
 */
#include "sample_log.h"

#include "code_pages.h"
#include "log_bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <stdexcept>

#include "scan_record.h"

namespace {

constexpr int64_t LengthFieldSize = LogLengthFieldSize;
constexpr int64_t RecordSize = LogRecordSize;
constexpr int64_t LbaBase = 63;   // an old-style partition start: its low byte is not zero
constexpr int64_t LbaStep = 256;  // sectors per scanned block
constexpr uint64_t WriteBlockBytes = 65536 * RecordSize;

// u8: the build converts plain literals to the ANSI code page.
const char* const HeaderUtf8 =
    u8"\r\n  Накопитель: НМД-3500АС, интерфейс SATA\r\n"
    u8"Модель: НМД-3500АС, ревизия Б2\r\n"
    u8"Серийный номер: 7Ф3К-00912-ЖЭ\r\n"
    u8"Ёмкость: 976773168 секторов (500,1 ГБ)\r\n"
    u8"Дата проверки: 14.03.2011 16:42\r\n"
    u8"Режим: чтение, блок 256 секторов, начало с сектора 63\r\n"
    u8"Примечание: шум при позиционировании, проверить ещё раз"
    u8" \r\n\t";

const std::string& HeaderCp866() {
    static const std::string text = Cp866FromUtf8(HeaderUtf8);
    return text;
}

// splitmix64: counter-based, so record i's draws need none of the others,
// and the same on every compiler and standard library.
constexpr uint64_t Golden = 0x9E3779B97F4A7C15u;

uint64_t Finalize(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// These values go into Draw's key, so renumbering them changes the generated logs. They must also
// fit in the 8 bits that Draw leaves below the seed.
enum class Stream : uint64_t { Record = 1, Special, Band, BandLevel };

uint64_t Draw(uint32_t seed, Stream stream, uint64_t n) {
    const uint64_t key = Finalize((uint64_t(seed) << 8 | uint64_t(stream)) * Golden);
    return Finalize(key + (n + 1) * Golden);
}

// Both bounds are inclusive, and high must not be below low: high == low - 1 would make the
// divisor 0.
int64_t Between(uint64_t draw, int64_t low, int64_t high) {
    return low + int64_t(draw % uint64_t(high - low + 1));
}

// One record in every SpecialPeriod, at a random place, takes the next value
// of this cycle: every category, the bounds themselves and negative times
// turn up in any log of 8 periods, whatever the seed.
constexpr uint64_t SpecialPeriod = 1024;
constexpr int64_t SpecialTimes[] = {3000, 10000, 50000, 150000, 500000, 500001, -1, -1000};
constexpr uint64_t SpecialCount = sizeof(SpecialTimes) / sizeof(SpecialTimes[0]);

// Half of the stretches hold one band of slow blocks, as a worn area gives.
constexpr uint64_t BandStretch = 2048;

struct TTimeRange {
    uint32_t Share;  // out of the table's whole
    int64_t Low, High;
};
// Scattered slow records, shares per million; the rest are fast (50..2999).
constexpr TTimeRange SlowRanges[] = {
    {300, 500001, 3000000},
    {4000, 150001, 500000},
    {10000, 50001, 150000},
    {30000, 10001, 50000},
    {90000, 3001, 10000},
};

// The level depends on the stretch alone, so the whole band shares one tier and one centre; only
// the jitter of 70 to 130 percent varies by record.
int64_t BandTime(uint32_t seed, uint64_t stretch, uint64_t draw) {
    const uint64_t level = Draw(seed, Stream::BandLevel, stretch);
    static constexpr TTimeRange tiers[] = {  // shares out of 10
        {4, 3001, 10000}, {3, 10001, 50000}, {2, 50001, 150000}, {1, 150001, 500000}};
    // The shares add up to exactly 10, so the walk ends inside the table. A pick of 8 drops to 4,
    // then to 1, and stops at the third tier, 50001 to 150000.
    uint64_t pick = level % 10;
    const TTimeRange* tier = tiers;
    while (pick >= tier->Share) pick -= tier++->Share;
    const int64_t centre = Between(level >> 8, tier->Low, tier->High);
    const int64_t jittered = centre * Between(draw, 70, 130) / 100;
    // Jitter can leave the slow range: a centre of 3001 at 70 percent gives 2100, which is raised
    // to 3001, and 500000 at 130 percent gives 650000, which is cut to 500000.
    return std::min<int64_t>(std::max<int64_t>(jittered, 3001), 500000);
}

int64_t FastTime(uint64_t draw) {
    if (draw % 10 == 0) return Between(draw >> 4, 50, 2999);
    // The sum of two even draws of 0 to 699 gives a triangular spread from 120 to 1518.
    return 120 + int64_t((draw >> 4) % 700) + int64_t((draw >> 24) % 700);  // peaks near 820
}

// HeaderLength is the resolved length, while Options.HeaderLength may still be -1.
struct TImage {
    SampleLogOptions Options;
    int64_t HeaderLength;
    uint64_t Size;
};

// Bytes [begin, end) of the image. The header goes last: with a length below
// 4 its length field overwrites the start of record 0.
void FillImage(const TImage& image, uint64_t begin, uint64_t end, uint8_t* out) {
    const uint64_t headerLength = uint64_t(image.HeaderLength);
    const uint64_t recordsBegin = std::max(begin, headerLength);
    const uint64_t recordsEnd = std::min(end, image.Size);
    if (recordsBegin < recordsEnd) {
        // The first index rounds down and the last rounds up, so records cut by either edge of the
        // range are included.
        const uint64_t first = (recordsBegin - headerLength) / RecordSize;
        const uint64_t last = (recordsEnd - headerLength + RecordSize - 1) / RecordSize;
        for (uint64_t index = first; index < last; ++index) {
            uint8_t record[RecordSize];
            PutRecordBytes({SampleLba(int64_t(index)), SampleLogTime(image.Options, int64_t(index))}, record);
            const uint64_t at = headerLength + index * RecordSize;
            // Only the part of the record inside the range is copied. WriteSampleLog needs this
            // because the header shifts records off its block boundaries; the rest of a split
            // record comes with the next block.
            const uint64_t from = std::max(at, begin), to = std::min(at + RecordSize, end);
            std::memcpy(out + (from - begin), record + (from - at), size_t(to - from));
        }
    }
    const uint64_t headerEnd = std::min(end, std::max<uint64_t>(headerLength, LogLengthFieldSize));
    if (begin < headerEnd) FillHeaderBytes(HeaderCp866(), headerLength, begin, headerEnd, out);
}

bool PlanImage(const SampleLogOptions& options, TImage& image) {
    image.HeaderLength = SampleHeaderLength(options);
    if (image.HeaderLength == 0) return false;
    image.Options = options;
    image.Size = uint64_t(image.HeaderLength) + uint64_t(options.RecordCount) * RecordSize;
    return true;
}

}  // namespace

std::string StandardHeaderTextCp866() { return HeaderCp866(); }

std::string StandardHeaderTextUtf8() { return HeaderUtf8; }

int64_t SampleHeaderLength(const SampleLogOptions& options) {
    const int64_t length = options.HeaderLength == -1 ? LengthFieldSize + int64_t(HeaderCp866().size())
                                                      : options.HeaderLength;
    if (length < 1 || length > int64_t(std::numeric_limits<uint32_t>::max())) return 0;
    if (options.RecordCount < 0) return 0;
    if (options.Unreadable < 0 || options.Unreadable > options.RecordCount) return 0;
    // Dividing instead of multiplying keeps the test itself from overflowing, and makes the
    // product on the next line and the size in PlanImage fit.
    if (options.RecordCount > (std::numeric_limits<int64_t>::max() - length) / RecordSize) return 0;
    if (length + options.RecordCount * RecordSize < LengthFieldSize) return 0;
    return length;
}

int64_t SampleLba(int64_t index) { return int64_t(uint64_t(LbaBase) + uint64_t(index) * uint64_t(LbaStep)); }

int64_t RescanTime(uint32_t seed, int64_t index, int64_t count) {
    const int64_t time = SampleTime(seed, index);
    // Dividing first means a count below 100 has no slower band; a count of 1000 slows records 350
    // to 449. A special time of -1 in the band becomes 59999.
    if (index >= count / 100 * 35 && index < count / 100 * 45) return time + 60000;
    return index % 499 == 7 ? 500 : time;
}

bool SampleUnreadable(int64_t index, int64_t count, int64_t unreadable) {
    if (unreadable <= 0 || index < 0 || index >= count) return false;
    // The count of unreadable records must not exceed count, or the stride would be 0;
    // SampleHeaderLength rejects such options.
    const int64_t stride = count / unreadable;
    // The first test drops the leftover tail. With 11 records and 3 unreadable the stride is 3 and
    // records 1, 4 and 7 match; record 10 has the right remainder but falls in a fourth group.
    return index / stride < unreadable && index % stride == stride / 2;
}

int64_t SampleLogTime(const SampleLogOptions& options, int64_t index) {
    if (SampleUnreadable(index, options.RecordCount, options.Unreadable)) return UnreadableBlockTime;
    return options.Rescan ? RescanTime(options.Seed, index, options.RecordCount) : SampleTime(options.Seed, index);
}

int64_t SampleTime(uint32_t seed, int64_t index) {
    const uint64_t i = uint64_t(index);

    const uint64_t period = i / SpecialPeriod;
    // The special record is tested first, so a band or slow range cannot hide it.
    if (i % SpecialPeriod == Draw(seed, Stream::Special, period) % SpecialPeriod)
        return SpecialTimes[period % SpecialCount];

    const uint64_t draw = Draw(seed, Stream::Record, i);

    const uint64_t stretch = i / BandStretch;
    const uint64_t band = Draw(seed, Stream::Band, stretch);
    if (band & 1) {
        const uint64_t length = 16 + (band >> 1) % 113;
        // The length is 16 to 128, and the start is limited so that the band ends within its own
        // stretch.
        const uint64_t start = (band >> 16) % (BandStretch - length + 1);
        const uint64_t offset = i % BandStretch;
        if (offset >= start && offset < start + length) return BandTime(seed, stretch, draw);
    }

    // Each range takes its share off the front: 5000 becomes 4700, then 700, and lands in 50001 to
    // 150000. The shares total 134300, so the other 865700 per million are fast.
    uint64_t share = draw % 1000000;
    for (const TTimeRange& range : SlowRanges) {
        if (share < range.Share) return Between(draw >> 20, range.Low, range.High);
        share -= range.Share;
    }
    return FastTime(draw >> 20);
}

std::vector<uint8_t> MakeSampleLog(const SampleLogOptions& options) {
    TImage image;
    if (!PlanImage(options, image)) return {};
    std::vector<uint8_t> bytes;
    // This check comes before the narrowing to size_t, which could otherwise cut the size short
    // where size_t is 32 bits.
    if (image.Size > bytes.max_size()) return {};
    try {
        bytes.resize(size_t(image.Size));
    } catch (const std::bad_alloc&) {
        return {};
    } catch (const std::length_error&) {
        return {};
    }
    FillImage(image, 0, image.Size, bytes.data());
    return bytes;
}

bool WriteSampleLog(const std::string& path, const SampleLogOptions& options) {
    TImage image;
    // Planning comes before opening, so rejected options do not truncate an existing file.
    if (!PlanImage(options, image)) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    std::vector<uint8_t> block(size_t(std::min(WriteBlockBytes, image.Size)));
    for (uint64_t pos = 0; pos < image.Size && file; pos += WriteBlockBytes) {
        const uint64_t end = std::min(pos + WriteBlockBytes, image.Size);
        FillImage(image, pos, end, block.data());
        file.write(reinterpret_cast<const char*>(block.data()), std::streamsize(end - pos));
    }
    // Closing flushes buffered data, so a full disk may only show here; the state is tested
    // afterwards and also covers earlier failed writes.
    file.close();
    if (file.fail()) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}
