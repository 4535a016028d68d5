#pragma once
// A disk and a log in memory for the scan's tests: the disk's reads take the
// time a test gives them on a clock the test owns, fail where told, and the
// device goes away where told; the log keeps its bytes and each write.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "block_device.h"
#include "log_output.h"
#include "scan_clock.h"
#include "scan_record.h"

class TFakeClock : public TScanClock {
public:
    int64_t Microseconds() override { return now_; }
    void Advance(int64_t microseconds) { now_ += microseconds; }

private:
    int64_t now_ = 1000000;
};

struct TFakeRead {
    uint64_t Offset;
    uint32_t Length;
};

class TFakeDisk : public TBlockDevice {
public:
    TFakeDisk(TFakeClock& clock, uint64_t sectors, uint32_t sectorBytes = 512);
    const TDiskInfo& Info() const override { return info_; }
    TReadResult Read(uint64_t offset, uint32_t length, void* buffer, uint32_t& bytesRead,
                     std::string& reason) override;

    TDiskInfo& Described() { return info_; }
    // Reads that touch [first, end) sectors take microseconds each.
    void SlowAt(uint64_t first, uint64_t end, int64_t microseconds);
    // Reads that touch [first, end) fail times times each (-1: always).
    void FailAt(uint64_t first, uint64_t end, int times = -1);
    // From the read of sector first on, the device is gone.
    void GoneFrom(uint64_t first) { goneFrom_ = first; }
    const std::vector<TFakeRead>& Reads() const { return reads_; }

private:
    struct TRange {
        uint64_t First, End;
        int64_t Value;
    };
    static const TRange* Touching(const std::vector<TRange>& ranges, uint64_t first, uint64_t end);

    TFakeClock& clock_;
    TDiskInfo info_;
    std::vector<TRange> slow_;
    std::vector<TRange> failing_;
    std::map<uint64_t, int> failures_;  // by offset: failures so far
    uint64_t goneFrom_ = UINT64_MAX;
    std::vector<TFakeRead> reads_;
};

// Every read of a fake disk takes this long unless it is slow.
constexpr int64_t FakeReadTime = 40;

class TMemoryLog : public TLogOutput {
public:
    uint64_t Size() override { return Bytes.size(); }
    void ReadAt(uint64_t offset, void* data, uint32_t size) override;
    void WriteAt(uint64_t offset, const void* data, uint32_t size) override;
    void Truncate(uint64_t size) override { Bytes.resize(size_t(size)); }
    void Flush() override { ++Flushes; }

    std::string Bytes;
    std::vector<uint64_t> SizesAfterWrites;
    int Flushes = 0;
    int64_t FailWritesFrom = -1;  // the write number from which writes raise
};

// The records of a log's bytes after its 4096-byte header.
std::vector<TScanRecord> RecordsOf(const std::string& log);
std::vector<int64_t> LbasOf(const std::string& log);
// The header text as the log readers give it: trimmed, UTF-8.
std::string HeaderOf(const std::string& log);
