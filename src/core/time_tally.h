#pragma once
// The inner pass of the category recount: for each of a few rising keys, how
// many records have a time above it. Written once plainly and once with
// 64-bit vector compares, chosen by what the processor offers.
#include <cstdint>

#include "scan_record.h"

constexpr int TallyKeys = 5;

// above[k] += the number of records whose Time is above keys[k] (signed).
void TallyTimesAbove(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                     uint64_t (&above)[TallyKeys]);

// The two forms, for the tests: the wide one may run only where
// WideTallyAvailable() (AVX2 and an operating system that keeps its registers).
void TallyTimesAbovePlain(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                          uint64_t (&above)[TallyKeys]);
void TallyTimesAboveWide(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                         uint64_t (&above)[TallyKeys]);
bool WideTallyAvailable();

// TallyTimesAbove and the largest Time of the records (0 when none is above
// 0) in the same look at each record, for the passes that need both.
int64_t TallyTimesAboveAndSlowest(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                                  uint64_t (&above)[TallyKeys]);
// The two forms, for the tests, as above.
int64_t TallyTimesAboveAndSlowestPlain(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                                       uint64_t (&above)[TallyKeys]);
int64_t TallyTimesAboveAndSlowestWide(const TScanRecord* records, int32_t count, const int64_t (&keys)[TallyKeys],
                                      uint64_t (&above)[TallyKeys]);
