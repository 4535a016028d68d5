#pragma once
// The commands of zelkstat: arguments in, results to out, messages to err,
// the exit code back: 0 done, 1 wrong usage, 2 a log could not be read (or
// compare --fail-if-worse of logs plainly of other disks), 3 compare
// --fail-if-worse found blocks that became slower.
#include <string>
#include <vector>

#include "text_out.h"

constexpr int ExitDone = 0;
constexpr int ExitUsage = 1;
constexpr int ExitUnreadable = 2;
constexpr int ExitOtherDisks = 2;  // no worse count of such logs can be trusted
constexpr int ExitWorse = 3;

int RunZelkstat(const std::vector<std::string>& arguments, TTextOut& out, TTextOut& err);
