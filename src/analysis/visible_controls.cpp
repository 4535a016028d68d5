/*
 * Copies a text byte by byte, putting a four-character escape, which a callback may wrap, in place
 * of each hidden control byte.
 */
#include "visible_controls.h"

bool IsHiddenControl(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F; }

std::string WithVisibleControls(const std::string& text,
                                const std::function<std::string(const std::string& escape)>& mark) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, since a negative char shifted right would index before Hex.
        const auto byte = static_cast<unsigned char>(c);
        if (!IsHiddenControl(byte)) {
            out += c;
            continue;
        }
        const std::string escape = {'\\', 'x', Hex[byte >> 4], Hex[byte & 0xF]};
        out += mark ? mark(escape) : escape;
    }
    return out;
}
