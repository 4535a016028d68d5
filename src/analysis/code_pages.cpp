/*
 * Converts text between UTF-8 and two 8-bit code pages, and from wide strings to UTF-8. Towards
 * UTF-8, each byte or unit becomes a code point that AppendUtf8 encodes; towards code page 866,
 * NextCode decodes one code point at a time and the table is searched backwards for its byte.
 * Input that cannot be converted is replaced by a substitute character, so the functions report no
 * error.
 */
#include "code_pages.h"

#include <algorithm>
#include <cstdint>

namespace {

// The upper halves of the two code pages, 0x80..0xFF.
const char16_t Cp866High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// The initialiser fills 64 of the 128 entries; the rest are zero and must not be looked up, which
// Utf8FromCp1251 sees to.
const char16_t Cp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Bytes below 0x80 as they are, the others as high(byte) in UTF-8.
template <class THigh>
std::string FromCodePage(const std::string& text, THigh high) {
    std::string out;
    // Room for two bytes a character, as Cyrillic takes; the string still grows if many characters
    // need three.
    out.reserve(text.size() * 2);
    for (char c : text) {
        // char may be signed: without the cast a byte from 0x80 up would be negative and pass for
        // ASCII.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            out += c;
        else
            AppendUtf8(out, high(byte));
    }
    return out;
}

// The code point of the UTF-8 sequence at text[i], i moved past it;
// U+FFFD for a broken or overlong sequence (one byte skipped).
char32_t NextCode(const std::string& text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    const int more = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (more < 0 || i + size_t(more) > text.size()) return 0xFFFD;
    // Keeps the lead byte's own payload bits. For 0xD0 0x90, more is 1 and the mask 0x1F leaves
    // 0x10; the loop then makes 0x10 << 6 | 0x10 = 0x410.
    char32_t code = lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
        // i stands just after the lead byte here, so the byte that broke the sequence is read
        // again as a start of its own: 0xD0 followed by A gives U+FFFD, then A.
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        code = code << 6 | (next & 0x3Fu);
    }
    static const char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses a code that a shorter sequence could hold, such as 0xE0 0x80 0x80, which decodes to
    // 0, below 0x800.
    if (code < Smallest[more]) return 0xFFFD;
    i += size_t(more);
    return code;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t code) {
    // Surrogates and values past U+10FFFF have no UTF-8 form, so callers need not filter them.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        // U+0410 becomes 0xD0 0x90: the upper five bits, then the lower six.
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

std::string Utf8FromCp866(const std::string& text) {
    return FromCodePage(text, [](unsigned char byte) { return char32_t(Cp866High[byte - 0x80]); });
}

std::string Utf8FromCp1251(const std::string& text) {
    // 0xC0..0xFF are А..я in order; only the first 64 need the table.
    return FromCodePage(text, [](unsigned char byte) {
        // 0xC0 gives U+0410 and 0xFF gives U+044F.
        return byte >= 0xC0 ? char32_t(0x0410 + (byte - 0xC0)) : char32_t(Cp1251High[byte - 0x80]);
    });
}

std::string Cp866FromUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t code = NextCode(text, i);
        if (code < 0x80) {
            out += char(code);
            continue;
        }
        const char16_t* found = std::find(Cp866High, Cp866High + 128, char16_t(code));
        // The search key is cut to 16 bits, hence the range check: U+10410 would otherwise match
        // the entry 0x0410 and come out as 0x80. U+FFFD is not in the table, so broken input ends
        // as '?' too.
        out += code <= 0xFFFF && found != Cp866High + 128 ? char(0x80 + (found - Cp866High)) : '?';
    }
    return out;
}

std::string Utf8FromWide(const std::wstring& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = char32_t(text[i]);
        // Joins a surrogate pair where wchar_t has 16 bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 +
        // 0x200 = U+1F600. A lone half falls through to AppendUtf8, which replaces it.
        if (sizeof(wchar_t) == 2 && code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
            const char32_t low = char32_t(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, code);
    }
    return out;
}
