// The console tool's reading of a log over any bytes: the viewer's checks,
// and the header trimmed and converted from code page 866 to UTF-8, which
// must be valid UTF-8 with one character for every header byte. The
// viewer's own texts in code page 1251 convert to valid UTF-8 as well.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "code_pages.h"
#include "errors.h"
#include "scan_log.h"
#include "zelk_log.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

// The number of characters of strictly valid UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF), or -1.
int64_t Utf8Characters(const std::string& text) {
    int64_t characters = 0;
    for (size_t i = 0; i < text.size(); ++characters) {
        const uint8_t lead = uint8_t(text[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + size_t(length) > text.size()) return -1;
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const uint8_t next = uint8_t(text[i + size_t(k)]);
            if ((next >> 6) != 2) return -1;
            code = code << 6 | (next & 0x3F);
        }
        static const uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < lowest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
        i += size_t(length);
    }
    return characters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(Utf8Characters(Utf8FromCp1251(bytes)) >= 0);
    const std::string header866 = Utf8FromCp866(bytes);
    Check(Utf8Characters(header866) == int64_t(size));

    if (size < 4 || uint64_t(size) > UINT32_MAX) return 0;
    TLogLayout layout;
    const bool valid = LocateLogParts(data, uint32_t(size), layout);
    try {
        const TLog log = ReadLogImage(data, uint32_t(size), "журнал.bin");
        Check(valid);
        Check(log.Count == layout.RecordCount && log.Count >= 1);
        Check(reinterpret_cast<const uint8_t*>(log.Records) == data + layout.RecordsOffset);
        Check(Utf8Characters(log.Header) == int64_t(layout.HeaderEnd - layout.HeaderBegin));
    } catch (const Exception& error) {
        Check(!valid);
        Check(Utf8Characters(error.Message()) > 0);
    }
    return 0;
}
