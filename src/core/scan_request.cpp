/*
 * Carries a disk scan from what the user types to what the viewer says at its end. The parsers
 * turn the dialog's text into numbers and ScanRangeProblem checks the range they give;
 * ScanArguments then writes a request as one command line, quoting its texts through
 * QuotedArgument. When the scanner exits, its code goes to StateAfterExit for the next state and
 * to ScanEndMessage for the words to show. The functions share no state: each result depends on
 * the arguments alone.
 */
#include "scan_request.h"

#include <cstdio>

#include "lba_input.h"

namespace {

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// What no Windows file name holds, and control characters.
bool FitsFileName(wchar_t c) { return c >= 32 && std::wstring(L"\\/:*?\"<>|").find(c) == std::wstring::npos; }

// Replaces first and trims second, so a tab at either end becomes "_" and stays, while " A/B. "
// gives "A_B". Text of nothing but dots and blanks gives an empty piece, which callers treat as a
// missing part.
std::wstring FileNamePiece(const std::wstring& text) {
    std::wstring piece;
    for (wchar_t c : text) piece += FitsFileName(c) ? c : L'_';
    // Windows drops trailing dots and blanks from a name; leading blanks only hide it.
    const size_t begin = piece.find_first_not_of(L" .");
    const size_t end = piece.find_last_not_of(L" .");
    return begin == std::wstring::npos ? std::wstring() : piece.substr(begin, end - begin + 1);
}

std::wstring TimeStamp(const std::tm& when) {
    wchar_t text[32];
    // tm counts years from 1900 and months from 0. The time is joined by dashes because a file
    // name takes no colon.
    std::swprintf(text, 32, L"%04d-%02d-%02d %02d-%02d-%02d", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                  when.tm_hour, when.tm_min, when.tm_sec);
    return text;
}

std::wstring LbaText(uint64_t lba) { return std::to_wstring(lba); }

}  // namespace

bool ParseScanBlockSectors(const std::string& text, uint32_t& sectors) {
    int64_t value = 0;
    // Digits only: a block is no LBA, 0x and digit groups are not taken.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) return false;
    // At most six digits get here, so stoll cannot throw; leading zeros are fine, "000256" reads
    // as 256.
    value = std::stoll(text);
    if (value < 1 || value > MaxScanBlockSectors) return false;
    sectors = uint32_t(value);
    return true;
}

bool ParseScanRangeEnd(const std::string& text, std::optional<uint64_t>& lba) {
    if (IsBlank(text)) {
        lba.reset();
        return true;
    }
    int64_t value = 0;
    // A failed parse leaves lba as it was; only blank text clears it.
    if (!ParseLbaInput(text, value)) return false;
    lba = uint64_t(value);
    return true;
}

std::wstring ScanRangeProblem(const std::optional<uint64_t>& from, const std::optional<uint64_t>& to,
                              uint64_t diskSectors) {
    // The end is exclusive: on a disk of 1000 sectors, 999 to 1000 is a valid range of one sector,
    // while a start of 1000 is refused. This check comes first because it needs no disk size.
    if (from && to && *to <= *from)
        return L"Конец диапазона (" + LbaText(*to) + L") должен быть больше его начала (" + LbaText(*from) + L").";
    if (diskSectors == 0) return {};
    if (from && *from >= diskSectors)
        return L"Начало диапазона (" + LbaText(*from) + L") за концом диска: на нём " + LbaText(diskSectors) +
               L" секторов.";
    if (to && *to > diskSectors)
        return L"Конец диапазона (" + LbaText(*to) + L") за концом диска: на нём " + LbaText(diskSectors) +
               L" секторов.";
    return {};
}

std::wstring ProposedScanLogName(const std::wstring& model, const std::wstring& serial, const std::wstring& fallback,
                                 const std::tm& when) {
    std::wstring name;
    for (const std::wstring& part : {FileNamePiece(model), FileNamePiece(serial)})
        if (!part.empty()) name += part + L"-";
    // The fallback counts only when both pieces came out empty after cleaning, so a model of
    // blanks alone is as good as none.
    if (name.empty() && !FileNamePiece(fallback).empty()) name = FileNamePiece(fallback) + L"-";
    return name + TimeStamp(when) + L".bin";
}

std::wstring QuotedArgument(const std::wstring& argument) {
    // Backslashes alone need no quotes: \\.\PhysicalDrive1 passes unchanged. An empty argument
    // does need them, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    // The length of the current backslash run, held back until the next character decides whether
    // it is doubled. For a\"b the run is 1, so three backslashes go before the quote.
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there each is doubled, and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');  // before the closing quote
    return quoted + L"\"";
}

std::wstring ScanArguments(const TScanRequest& request, bool resume, const std::wstring& stopEvent,
                           const std::wstring& messageFile) {
    std::wstring arguments = L"scan " + QuotedArgument(request.Device) + L" -o " + QuotedArgument(request.Log) +
                             L" --block " + std::to_wstring(request.BlockSectors);
    if (request.From) arguments += L" --from " + LbaText(*request.From);
    if (request.To) arguments += L" --to " + LbaText(*request.To);
    if (resume) arguments += L" --resume";
    if (!stopEvent.empty()) arguments += L" --stop-event " + QuotedArgument(stopEvent);
    if (!messageFile.empty()) arguments += L" --message-file " + QuotedArgument(messageFile);
    return arguments;
}

std::wstring DiskSizeText(uint64_t bytes, const std::wstring& decimalSeparator) {
    if (bytes == 0) return L"размер не известен";
    const struct {
        uint64_t Unit;
        const wchar_t* Name;
    } units[] = {{1000000000000ull, L"ТБ"}, {1000000000ull, L"ГБ"}, {1000000ull, L"МБ"}, {1000ull, L"КБ"}};
    for (const auto& unit : units) {
        // Units go from largest to smallest, so the first that fits wins: 500107862016 bytes skip
        // ТБ, give 5001 tenths of a ГБ and read "500,1 ГБ" with a comma as separator.
        if (bytes < unit.Unit) continue;
        // Tenths, rounded down: a disk is never shown larger than it is.
        const uint64_t tenths = bytes / (unit.Unit / 10);
        return std::to_wstring(tenths / 10) + decimalSeparator + std::to_wstring(tenths % 10) + L" " + unit.Name;
    }
    return std::to_wstring(bytes) + L" байт";
}

std::wstring DiskChoiceText(const std::wstring& path, const std::wstring& model, const std::wstring& serial,
                            const std::wstring& size, bool holdsSystem) {
    // Tabs part the line into three fields: path, model with serial number, size with the system
    // mark.
    std::wstring text = path + L"\t" + (model.empty() ? L"модель не известна" : model);
    if (!serial.empty()) text += L", с/н " + serial;
    text += L"\t" + size;
    if (holdsSystem) text += L", системный";
    return text;
}

TScanMenuItem ScanMenuItem(TScanState state) {
    if (state == TScanState::Stopped) return {L"Продолжить &проверку", true};
    // None and Stopping also show the stop item, but disabled.
    return {L"Остановить &проверку", state == TScanState::Running};
}

bool MayStartScan(TScanState state) { return state == TScanState::None || state == TScanState::Stopped; }

// Any code but ExitScanStopped, failures included, leads to None, so only a stopped scan is
// offered for continuing.
TScanState StateAfterExit(int exitCode) { return exitCode == ExitScanStopped ? TScanState::Stopped : TScanState::None; }

std::wstring ScanEndMessage(int exitCode, const std::wstring& device, const std::wstring& scannerMessage) {
    if (exitCode == ExitScanDone || exitCode == ExitScanStopped) return {};
    if (exitCode == ExitScanUnreadable)
        return L"Проверка диска " + device + L" закончена: есть нечитаемые блоки (красные на карте).";
    const std::wstring head = L"Проверка диска " + device + L" не удалась";
    // The scanner's own words win over the general text for its code; a usage error without a
    // message falls through to the last line.
    if (!scannerMessage.empty()) return head + L":\n" + scannerMessage;
    if (exitCode == ExitScanFailed)
        return head + L": диск или лог не удалось открыть, прочитать или записать (код " + std::to_wstring(exitCode) +
               L").";
    return head + L": программа проверки закончилась с кодом " + std::to_wstring(exitCode) + L".";
}
