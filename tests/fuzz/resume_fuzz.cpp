// --resume's reading of any file as a log: never a crash, and whatever it
// accepts holds together: the point after a whole record, the next LBA one
// block after the last record's, no more unreadable blocks than records; a
// header it parses writes back into a text that parses the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errors.h"
#include "log_resume.h"
#include "scan_header.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

class TBytesLog : public TLogOutput {
public:
    TBytesLog(const uint8_t* data, size_t size) : bytes_(reinterpret_cast<const char*>(data), size) {}
    uint64_t Size() override { return bytes_.size(); }
    void ReadAt(uint64_t offset, void* data, uint32_t size) override {
        Check(offset + size <= bytes_.size());
        std::memcpy(data, bytes_.data() + offset, size);
    }
    // Finding the point only reads.
    void WriteAt(uint64_t, const void*, uint32_t) override { std::abort(); }
    void Truncate(uint64_t) override { std::abort(); }
    void Flush() override { std::abort(); }

private:
    std::string bytes_;
};

void CheckRoundTrip(const TScanHeader& header) {
    TScanHeader again;
    std::string text = ScanHeaderText(header);
    text.erase(text.find_last_not_of("\r\n") + 1);
    Check(ParseScanHeader(text, again));
    Check(again.SizeBytes == header.SizeBytes && again.SizeSectors == header.SizeSectors);
    Check(again.BlockSectors == header.BlockSectors && again.LogicalSector == header.LogicalSector);
    Check(again.UnreadableBlocks == header.UnreadableBlocks && again.Interrupted == header.Interrupted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TBytesLog log(data, size);
    // The file's own header as the disk's: the records are then read too.
    TScanHeader now;
    const std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, ScanHeaderLength));
    TScanHeader parsed;
    if (size > 4 && ParseScanHeader(text.substr(4), parsed)) {
        CheckRoundTrip(parsed);
        now = parsed;
    }
    try {
        const TResumePoint point = FindResumePoint(log, "fuzz.bin", now);
        Check(point.RecordsEnd >= ScanHeaderLength && point.RecordsEnd <= size);
        Check((point.RecordsEnd - ScanHeaderLength) % 16 == 0);
        const uint64_t records = (point.RecordsEnd - ScanHeaderLength) / 16;
        Check(point.Unreadable <= records);
        Check(point.NextLba.has_value() == (records > 0));
        if (point.NextLba) {
            int64_t lastLba;
            std::memcpy(&lastLba, data + point.RecordsEnd - 16, sizeof lastLba);
            Check(*point.NextLba == uint64_t(lastLba) + now.BlockSectors);
        }
        CheckRoundTrip(point.Header);
    } catch (const Exception& error) {
        Check(error.Message().find("\"fuzz.bin\" не продолжить") != std::string::npos);
    }
    return 0;
}
