/*
 * Converts the scan's header between its fields and the "name: value" lines of the log, and
 * compares a log's header with that of the current disk. Writing passes the free-text values
 * through HeaderValue and then turns the whole text into code page 866; parsing splits the text
 * into a map and reads the numbers strictly. Storing can shorten or alter a model or serial, so
 * the comparison puts the current disk's values through the same steps before it compares them.
 */
#include "scan_header.h"

#include <charconv>
#include <cstring>
#include <map>
#include <mutex>

#include "code_pages.h"
#include "log_bytes.h"
#include "visible_controls.h"

namespace {

// Counted in UTF-8 bytes, before the conversion to code page 866.
constexpr size_t MaxValueBytes = 256;

// These names are both written and looked up when parsing, so changing one makes earlier logs
// unreadable to ParseScanHeader.
const char* const DiskName = "Диск";
const char* const SerialName = "Серийный номер";
const char* const DeviceName = "Устройство";
const char* const SizeName = "Размер";
const char* const SectorName = "Сектор";
const char* const BlockName = "Блок";
const char* const StartName = "Начало";
const char* const EndName = "Конец";
const char* const InterruptedName = "Прервана";
const char* const UnreadableName = "Нечитаемых блоков";
const char* const ProgramName = "Программа";

void AddLine(std::string& text, const char* name, const std::string& value) {
    text += name;
    text += ": ";
    text += value;
    text += "\r\n";
}

// Cut at a character's start, never inside a UTF-8 sequence.
std::string CutUtf8(const std::string& text, size_t bytes) {
    // After this return text[bytes] is a valid index. With a limit of 256, one Latin letter
    // followed by two-byte Cyrillic ones has a continuation byte at 256, so the loop steps back to
    // 255 and the cut keeps 127 whole Cyrillic letters.
    if (text.size() <= bytes) return text;
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return text.substr(0, bytes);
}

bool ParseNumber(const std::string& text, uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The whole text has to be digits: from_chars takes no leading blank, plus or, for an unsigned
    // value, minus; it reports overflow as an error, and stopping before the end means that
    // something else follows the number.
    return !text.empty() && error == std::errc() && at == end;
}

// The number before " " + unit at the start of text, the rest after it.
bool TakeNumber(std::string& text, const char* unit, uint64_t& value) {
    // From "512 байт, физический 4096 байт" with the unit "байт, " this takes 512 and leaves
    // "физический 4096 байт". The text is shortened only on success, but value may already be set
    // when the unit does not match.
    const size_t space = text.find(' ');
    if (space == std::string::npos || !ParseNumber(text.substr(0, space), value)) return false;
    const std::string rest = text.substr(space + 1);
    if (rest.compare(0, std::strlen(unit), unit) != 0) return false;
    text = rest.substr(std::strlen(unit));
    return true;
}

bool ParseSize(std::string text, TScanHeader& header) {
    // Reads "2048 секторов, 1048576 байт" from left to right; each call removes what it took, so
    // anything left at the end makes the line invalid. The two numbers are not checked against
    // each other.
    return TakeNumber(text, "секторов, ", header.SizeSectors) && TakeNumber(text, "байт", header.SizeBytes) &&
           text.empty();
}

// "логический 512 байт, физический 4096 байт"
bool ParseSector(std::string text, TScanHeader& header) {
    uint64_t logical = 0, physical = 0;
    const std::string first = "логический ", second = "физический ";
    if (text.compare(0, first.size(), first) != 0) return false;
    text.erase(0, first.size());
    if (!TakeNumber(text, "байт, ", logical) || text.compare(0, second.size(), second) != 0) return false;
    text.erase(0, second.size());
    if (!TakeNumber(text, "байт", physical) || !text.empty()) return false;
    // Tested while still 64 bits wide, as the casts below would silently cut a larger number. Zero
    // is refused because no sector has that size.
    if (logical == 0 || logical > UINT32_MAX || physical == 0 || physical > UINT32_MAX) return false;
    header.LogicalSector = uint32_t(logical);
    header.PhysicalSector = uint32_t(physical);
    return true;
}

bool ParseBlock(std::string text, TScanHeader& header) {
    uint64_t sectors = 0;
    // A block of zero sectors would never move a scan forward, so it is refused together with
    // numbers too large for the field.
    if (!TakeNumber(text, "секторов", sectors) || !text.empty() || sectors == 0 || sectors > UINT32_MAX) return false;
    header.BlockSectors = uint32_t(sectors);
    return true;
}

std::map<std::string, std::string> HeaderLines(const std::string& text) {
    std::map<std::string, std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first ": " separates, so a value may itself contain one. A line that ends in a bare
        // colon counts as an empty value: trimming the header text takes the blank after the last
        // name when its value is empty.
        const size_t colon = line.find(": ");
        // emplace keeps the first of two lines with the same name. Lines without a separator are
        // skipped.
        if (colon != std::string::npos) lines.emplace(line.substr(0, colon), line.substr(colon + 2));
        else if (!line.empty() && line.back() == ':') lines.emplace(line.substr(0, line.size() - 1), "");
        // Without a final line break, end is the text's size, so this steps past it and ends the
        // loop.
        at = end + 1;
    }
    return lines;
}

// A value as it comes back from the log: through code page 866.
std::string AsStored(const std::string& value) { return Utf8FromCp866(Cp866FromUtf8(HeaderValue(value))); }

}  // namespace

std::string HeaderValue(const std::string& text) {
    std::string value = CutUtf8(text, MaxValueBytes);
    // Replacing single bytes is harmless in UTF-8, where these codes never occur inside a longer
    // character, and it leaves the length within the limit.
    for (char& c : value)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return value;
}

std::string ScanHeaderText(const TScanHeader& header) {
    std::string text;
    AddLine(text, DiskName, HeaderValue(header.Model));
    AddLine(text, SerialName, HeaderValue(header.Serial));
    AddLine(text, DeviceName, HeaderValue(header.Device));
    AddLine(text, SizeName,
            std::to_string(header.SizeSectors) + " секторов, " + std::to_string(header.SizeBytes) + " байт");
    AddLine(text, SectorName,
            "логический " + std::to_string(header.LogicalSector) + " байт, физический " +
                std::to_string(header.PhysicalSector) + " байт");
    AddLine(text, BlockName, std::to_string(header.BlockSectors) + " секторов");
    AddLine(text, StartName, HeaderValue(header.Start));
    AddLine(text, EndName, HeaderValue(header.End));
    // Written only for an interrupted scan; ParseScanHeader looks at whether the line is there,
    // not at its value.
    if (header.Interrupted) AddLine(text, InterruptedName, "да");
    AddLine(text, UnreadableName, std::to_string(header.UnreadableBlocks));
    AddLine(text, ProgramName, HeaderValue(header.Program));
    return text;
}

std::string ScanHeaderBlock(const TScanHeader& header) {
    // Converted before the padding, because ScanHeaderLength counts bytes as they lie in the log.
    return HeaderBlock(Cp866FromUtf8(ScanHeaderText(header)), ScanHeaderLength);
}

bool ParseScanHeader(const std::string& text, TScanHeader& header) {
    const std::map<std::string, std::string> lines = HeaderLines(text);
    // The end and interruption lines are not required here; without them the fields become empty
    // and false.
    for (const char* name : {DiskName, SerialName, DeviceName, SizeName, SectorName, BlockName, StartName,
                             UnreadableName, ProgramName})
        if (!lines.count(name)) return false;
    TScanHeader parsed;
    parsed.Model = lines.at(DiskName);
    parsed.Serial = lines.at(SerialName);
    parsed.Device = lines.at(DeviceName);
    parsed.Start = lines.at(StartName);
    parsed.End = lines.count(EndName) ? lines.at(EndName) : "";
    parsed.Interrupted = lines.count(InterruptedName) > 0;
    parsed.Program = lines.at(ProgramName);
    if (!ParseSize(lines.at(SizeName), parsed) || !ParseSector(lines.at(SectorName), parsed) ||
        !ParseBlock(lines.at(BlockName), parsed) || !ParseNumber(lines.at(UnreadableName), parsed.UnreadableBlocks))
        return false;
    // Assigned only after every line has parsed, so a false return leaves the caller's header
    // untouched.
    header = parsed;
    return true;
}

std::string HeaderMismatch(const TScanHeader& log, const TScanHeader& now) {
    // The names come from the disks themselves: shown with their controls escaped.
    if (log.Model != AsStored(now.Model))
        return "в логе диск «" + WithVisibleControls(log.Model) + "», а это «" +
               WithVisibleControls(AsStored(now.Model)) + "»";
    // The checks run in order and the first difference is returned, so a message names one reason
    // even when several fields differ.
    if (log.Serial != AsStored(now.Serial))
        return "в логе серийный номер «" + WithVisibleControls(log.Serial) + "», а у этого диска «" +
               WithVisibleControls(AsStored(now.Serial)) + "»";
    if (log.SizeBytes != now.SizeBytes)
        return "в логе размер " + std::to_string(log.SizeBytes) + " байт, а у этого диска " +
               std::to_string(now.SizeBytes);
    if (log.LogicalSector != now.LogicalSector)
        return "в логе сектор " + std::to_string(log.LogicalSector) + " байт, а у этого диска " +
               std::to_string(now.LogicalSector);
    // Resuming adds the block size to the last record's sector, so a log of another block size
    // would continue at the wrong place.
    if (log.BlockSectors != now.BlockSectors)
        return "в логе блок " + std::to_string(log.BlockSectors) + " секторов, а задан " +
               std::to_string(now.BlockSectors);
    return "";
}

std::string LocalDateTimeText(std::time_t when) {
    // localtime's result is shared: one caller at a time.
    static std::mutex guard;
    std::lock_guard<std::mutex> lock(guard);
    // The lock covers the use of the shared result as well as the call, but holds back only
    // callers of this function.
    const std::tm* local = std::localtime(&when);
    // localtime gives null for a time it cannot represent; the header then gets an empty date.
    if (!local) return "";
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", local);
    return text;
}
