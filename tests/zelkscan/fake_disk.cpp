/*
 * Simulates a disk and a log in memory, so that a scan runs without a device or real waiting. A
 * read is recorded, checked for alignment, checked against the point where the device is gone,
 * timed on the test's clock and only then failed or filled. The log side can raise from a chosen
 * write on, and the helpers at the end turn its bytes back into records and header text.
 */
#include "fake_disk.h"

#include <cstring>

#include "errors.h"
#include "log_bytes.h"
#include "zelk_log.h"

TFakeDisk::TFakeDisk(TFakeClock& clock, uint64_t sectors, uint32_t sectorBytes) : clock_(clock) {
    info_.Path = "/dev/fake";
    info_.Model = "НМД-3500АС";
    info_.Serial = "7Ф3К-00912";
    info_.SizeBytes = sectors * sectorBytes;
    info_.LogicalSector = sectorBytes;
    info_.PhysicalSector = 4096;
}

// Ranges are half-open, so a read that ends at range.First does not touch it. Where ranges
// overlap, the one added first wins.
const TFakeDisk::TRange* TFakeDisk::Touching(const std::vector<TRange>& ranges, uint64_t first, uint64_t end) {
    for (const TRange& range : ranges)
        if (range.First < end && first < range.End) return &range;
    return nullptr;
}

void TFakeDisk::SlowAt(uint64_t first, uint64_t end, int64_t microseconds) { slow_.push_back({first, end, microseconds}); }

void TFakeDisk::FailAt(uint64_t first, uint64_t end, int times) { failing_.push_back({first, end, times}); }

TReadResult TFakeDisk::Read(uint64_t offset, uint32_t length, void* buffer, uint32_t& bytesRead,
                            std::string& reason) {
    reads_.push_back({offset, length});
    bytesRead = 0;
    const uint64_t first = offset / info_.LogicalSector, end = (offset + length) / info_.LogicalSector;
    if (offset % info_.LogicalSector || length % info_.LogicalSector || reinterpret_cast<uintptr_t>(buffer) % 4096) {
        reason = "unaligned";
        return TReadResult::Failed;
    }
    // A read that ends exactly at goneFrom_ still succeeds; one that crosses it is lost whole and
    // takes no time.
    if (end > goneFrom_) {
        reason = "Нет такого устройства";
        return TReadResult::Gone;
    }
    const TRange* slow = Touching(slow_, first, end);
    // The clock moves before the failure check, so a failed read costs time as well.
    clock_.Advance(slow ? slow->Value : FakeReadTime);
    if (const TRange* failing = Touching(failing_, first, end)) {
        // Failures are counted by the read's byte offset. With Value 2, the first two reads at an
        // offset fail and the third succeeds; a negative Value fails without counting.
        if (failing->Value < 0 || failures_[offset]++ < failing->Value) {
            reason = "Ошибка ввода/вывода";
            return TReadResult::Failed;
        }
    }
    std::memset(buffer, 0x5A, length);
    bytesRead = length;
    return TReadResult::Done;
}

void TMemoryLog::ReadAt(uint64_t offset, void* data, uint32_t size) {
    if (offset + size > Bytes.size()) throw Exception("read past the end");
    std::memcpy(data, Bytes.data() + offset, size);
}

void TMemoryLog::WriteAt(uint64_t offset, const void* data, uint32_t size) {
    // The sizes kept so far count the writes done: with FailWritesFrom 2, writes 0 and 1 pass and
    // the next raises before any byte changes.
    if (FailWritesFrom >= 0 && int64_t(SizesAfterWrites.size()) >= FailWritesFrom)
        throw Exception("Не удалось записать лог \"fake\"\nНет места на устройстве");
    if (Bytes.size() < offset + size) Bytes.resize(size_t(offset + size));
    std::memcpy(&Bytes[size_t(offset)], data, size);
    SizesAfterWrites.push_back(Bytes.size());
}

std::vector<TScanRecord> RecordsOf(const std::string& log) {
    std::vector<TScanRecord> records;
    // An incomplete record at the end is left out.
    for (size_t at = 4096; at + LogRecordSize <= log.size(); at += LogRecordSize)
        records.push_back(RecordFromBytes(reinterpret_cast<const uint8_t*>(log.data()) + at));
    return records;
}

std::vector<int64_t> LbasOf(const std::string& log) {
    std::vector<int64_t> lbas;
    for (const TScanRecord& record : RecordsOf(log)) lbas.push_back(record.Lba);
    return lbas;
}

std::string HeaderOf(const std::string& log) {
    return ReadLogImage(reinterpret_cast<const uint8_t*>(log.data()), uint32_t(log.size()), "fake").Header;
}
