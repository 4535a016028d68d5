#pragma once
// Deterministic sample scan logs for the tests, the benchmarks and run.sh.
// Record i depends only on the seed and i, so a longer log of the same seed
// only appends records, and a test can know any record without reading it.
#include <cstdint>
#include <string>
#include <vector>

struct SampleLogOptions {
    int64_t RecordCount = 100000;
    int64_t HeaderLength = -1;  // -1: 4 + the length of the standard header text
    uint32_t Seed = 1;
    bool Rescan = false;  // RescanTime's times: the same disk scanned again
    // Blocks the scan could not read (UnreadableBlockTime), 0 up to RecordCount,
    // spread evenly: see SampleUnreadable.
    int64_t Unreadable = 0;
};

// The standard header as the log stores it (CP866), blanks at both ends
// included, and the same text in UTF-8.
std::string StandardHeaderTextCp866();
std::string StandardHeaderTextUtf8();

// The header length the options give (-1 resolved), or 0 when they describe
// no file: a length below 1 other than -1 or above 0xFFFFFFFF, a negative
// record count, an unreadable count below 0 or above the record count, a file shorter than its 4-byte length field, or one whose
// size does not fit in int64_t.
int64_t SampleHeaderLength(const SampleLogOptions& options);

// Record index's values. With a header length L below 4 the length field
// overlaps the first record: in the file, record 0's low 4 - L Lba bytes are
// the length field's high bytes, zero, instead of SampleLba(0)'s.
int64_t SampleLba(int64_t index);
int64_t SampleTime(uint32_t seed, int64_t index);
// A later scan of the disk of SampleTime's log of count records: a band of
// it (from 35% to 45% of the records) 60 ms slower, and one block in 499 of
// the rest faster (0.5 ms).
int64_t RescanTime(uint32_t seed, int64_t index, int64_t count);

// Whether record index of a log of count records, unreadable of them
// unreadable, is one of those: with s = count / unreadable, the records
// k * s + s / 2 for k from 0 to unreadable - 1 (every record when
// unreadable == count).
bool SampleUnreadable(int64_t index, int64_t count, int64_t unreadable);

// Record index's time in the log the options describe: SampleTime, or
// RescanTime, or UnreadableBlockTime for the unreadable records.
int64_t SampleLogTime(const SampleLogOptions& options, int64_t index);

// The whole file image; empty for options SampleHeaderLength rejects or an
// image too large for memory.
std::vector<uint8_t> MakeSampleLog(const SampleLogOptions& options);

// Writes the same bytes as MakeSampleLog, a block at a time. False for
// rejected options or a failed write; a failed write removes the file.
bool WriteSampleLog(const std::string& path, const SampleLogOptions& options);
