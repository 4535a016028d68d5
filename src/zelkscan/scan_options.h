#pragma once
// zelkscan's command line: the commands, their options and the Russian
// messages about a wrong one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scan_request.h"

enum class TScanCommand { List, Scan, Help, Version };

struct TScanOptions {
    TScanCommand Command = TScanCommand::Help;
    std::string HelpOf;  // Help: "list", "scan" or empty (the tool's)
    bool Json = false;   // list --format json
    std::string Device, Log;
    uint32_t BlockSectors = DefaultScanBlockSectors;
    std::optional<uint64_t> From, To;
    bool Resume = false;
    uint32_t Retries = 0;
    std::string StopEvent;    // Windows: a named event that stops the scan as Ctrl+C does
    std::string MessageFile;  // where the last message goes too, for a program that started the scan
};

constexpr uint32_t MaxBlockSectors = MaxScanBlockSectors;
constexpr uint32_t MaxRetries = 100;

// A wrong command line: the message and the command it was of ("" for the tool).
struct TScanUsageError {
    std::string Message;
    std::string Command;
};

// The arguments without the program's name; raises TScanUsageError.
TScanOptions ParseScanArguments(const std::vector<std::string>& arguments);

// The one usage line of command ("" for the tool's), as the messages end.
std::string ScanUsageLine(const std::string& command);
// --help's text of command ("" for the tool's).
std::string ScanHelpText(const std::string& command);
std::string ScanVersionText();
