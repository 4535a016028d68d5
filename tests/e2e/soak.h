#pragma once
// A long session with the real program, driven from outside: mixed user
// actions (scrolling, zoom, block search, the settings, about and terms
// dialogs) and opens that alternate valid logs with every kind of bad file,
// while the program's memory is sampled.
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TSoakOptions {
    std::string Folder;  // made and emptied by the soak
    int Actions = 10000;
    int Opens = 200;
    int WarmUpActions = 1000;  // memory is first sampled after these
    uint32_t Seed = 1;
    int32_t LogRecords = 200000;  // records of the largest valid log
};

struct TMemorySample {
    uint64_t WorkingSet = 0;      // bytes
    uint64_t PeakWorkingSet = 0;  // bytes
    uint64_t Private = 0;         // bytes committed by the process
    DWORD GdiObjects = 0;         // 0 where the system does not count them
    DWORD UserObjects = 0;
};

struct TSoakReport {
    int Actions = 0;
    int Opens = 0;
    std::map<std::string, int> ByKind;  // actions done, by kind
    DWORD Milliseconds = 0;
    TMemorySample AfterWarmUp, AtEnd;
    DWORD ExitCode = STILL_ACTIVE;
    std::vector<std::string> Failures;  // what went wrong, the first few
};

// Runs the soak; stops at the first failure that leaves the program unusable.
TSoakReport RunSoak(const TSoakOptions& options);

// The report as lines of text.
std::string SoakReportText(const TSoakOptions& options, const TSoakReport& report);
