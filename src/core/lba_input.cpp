/*
 * Reads an LBA typed by the user and finds the record it falls in. ParseLbaInput trims the text,
 * chooses hexadecimal or decimal by the prefix and writes lba only on success. FindBlockForLba
 * passes over all the records, so they need not be in LBA order.
 */
#include "lba_input.h"

#include <cctype>
#include <limits>

namespace {

std::string Trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool AddDigit(uint64_t& value, unsigned digit, unsigned base) {
    constexpr uint64_t max = uint64_t(std::numeric_limits<int64_t>::max());
    // Tested before multiplying, so value stays within int64: in base 10, 922337203685477580 still
    // takes a 7 but refuses an 8.
    if (value > (max - digit) / base) return false;
    value = value * base + digit;
    return true;
}

bool ParseHex(const std::string& digits, uint64_t& value) {
    if (digits.empty()) return false;
    for (char c : digits) {
        // The cast matters: isxdigit is undefined for a negative char.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        const unsigned digit =
            std::isdigit(static_cast<unsigned char>(c)) ? unsigned(c - '0') : unsigned(std::tolower(c) - 'a' + 10);
        if (!AddDigit(value, digit, 16)) return false;
    }
    return true;
}

// Single spaces may stand between digits, never at an end or twice.
bool ParseDecimal(const std::string& text, uint64_t& value) {
    bool afterDigit = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            if (!afterDigit) return false;
            afterDigit = false;
            continue;
        }
        if (c < '0' || c > '9' || !AddDigit(value, unsigned(c - '0'), 10)) return false;
        afterDigit = true;
    }
    return afterDigit;
}

}  // namespace

bool ParseLbaInput(const std::string& text, int64_t& lba) {
    const std::string number = Trimmed(text);
    uint64_t value = 0;
    // A bare "0x" counts as hexadecimal too, and ParseHex then refuses its empty digits.
    const bool hex = number.size() > 1 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X');
    if (!(hex ? ParseHex(number.substr(2), value) : ParseDecimal(number, value))) return false;
    lba = int64_t(value);
    return true;
}

int32_t FindBlockForLba(const TScanRecord* records, int32_t count, int64_t blockSectors, int64_t lba) {
    int32_t found = -1, highest = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t recordLba = records[i].Lba;
        // With >=, a later record of the same LBA replaces an earlier one.
        if (recordLba <= lba && (found < 0 || recordLba >= records[found].Lba)) found = i;
        if (recordLba >= records[highest].Lba) highest = i;
    }
    // A count of 0 ends here as well, so the caller has to tell an empty log apart.
    if (found < 0) return 0;
    if (found != highest) return found;
    // Only the highest block has an end to check; a gap between blocks belongs to the block below
    // it. With blockSectors 256 and the highest LBA 1000, 1255 is found and 1256 gives -1.
    const uint64_t past = uint64_t(lba) - uint64_t(records[highest].Lba);
    return past >= uint64_t(blockSectors < 1 ? 1 : blockSectors) ? -1 : found;
}
