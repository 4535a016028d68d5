#pragma once
// A disk scan that the viewer starts through zelkscan: what its dialog takes
// as typed, the log's proposed name, the scanner's command line, its exit
// codes and what the viewer says of them.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

// zelkscan's exit codes: the scanner returns them, the viewer reads them back.
constexpr int ExitScanDone = 0;
constexpr int ExitScanUsage = 1;
constexpr int ExitScanFailed = 2;  // the device or the log could not be opened, read or written
constexpr int ExitScanUnreadable = 3;
constexpr int ExitScanStopped = 130;

constexpr uint32_t DefaultScanBlockSectors = 256;
constexpr uint32_t MaxScanBlockSectors = 16384;

struct TScanRequest {
    std::wstring Device;  // as zelkscan takes it: \\.\PhysicalDrive1, \\.\E:
    std::wstring Log;
    uint32_t BlockSectors = DefaultScanBlockSectors;
    std::optional<uint64_t> From, To;  // none: the disk's start, its end
};

// The block as typed: a whole number of sectors, 1 to MaxScanBlockSectors.
bool ParseScanBlockSectors(const std::string& text, uint32_t& sectors);
// One end of the range as typed: blank for the disk's own, else an LBA as
// Go to LBA takes it (decimal, digit groups apart by spaces, or 0x hexadecimal).
bool ParseScanRangeEnd(const std::string& text, std::optional<uint64_t>& lba);
// Why the range cannot be scanned on a disk of diskSectors (0: the system
// does not say), or empty when it can.
std::wstring ScanRangeProblem(const std::optional<uint64_t>& from, const std::optional<uint64_t>& to,
                              uint64_t diskSectors);

// "<model>-<serial>-<YYYY-MM-DD HH-MM-SS>.bin": the parts the system left
// empty are dropped (fallback stands for both when both are), and
// characters no file name takes become "_".
std::wstring ProposedScanLogName(const std::wstring& model, const std::wstring& serial, const std::wstring& fallback,
                                 const std::tm& when);

// One argument as the C runtime and CommandLineToArgvW split it back.
std::wstring QuotedArgument(const std::wstring& argument);
// zelkscan's arguments for the request (to continue it: --resume); the stop
// event and the file for its last message, when not empty.
std::wstring ScanArguments(const TScanRequest& request, bool resume, const std::wstring& stopEvent,
                           const std::wstring& messageFile);

// A size as the dialog shows it ("931,5 ГБ", decimal units as disks are
// sold), or "размер не известен" for 0.
std::wstring DiskSizeText(uint64_t bytes, const std::wstring& decimalSeparator);
// The dialog's line for a disk: its path, model, serial number, size and
// "системный" for the one that holds the running system.
std::wstring DiskChoiceText(const std::wstring& path, const std::wstring& model, const std::wstring& serial,
                            const std::wstring& size, bool holdsSystem);

// The state of the viewer's own scan, and its menu item: "Остановить
// проверку" while it runs (greyed once asked to stop), "Продолжить
// проверку" once it was stopped.
enum class TScanState { None, Running, Stopping, Stopped };
struct TScanMenuItem {
    std::wstring Text;
    bool Enabled;
};
TScanMenuItem ScanMenuItem(TScanState state);
// Whether "Проверить диск..." may start another scan: not while one runs.
bool MayStartScan(TScanState state);

// The state after the scanner ended with exitCode (a stopped one may go on).
TScanState StateAfterExit(int exitCode);
// What the viewer says when its scan ended with exitCode; empty when there
// is nothing to say (all blocks read, or stopped as asked). scannerMessage
// is zelkscan's own last message, when it left one.
std::wstring ScanEndMessage(int exitCode, const std::wstring& device, const std::wstring& scannerMessage);
