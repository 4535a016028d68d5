/*
 * Multiplies each four-byte table entry by the face colour, whose lowest byte is red while the
 * entries start with blue.
 */
#include "palette_tint.h"

void TintColorTable(uint8_t* entries, size_t count, uint32_t face) {
    const unsigned red = face & 0xFF, green = (face >> 8) & 0xFF, blue = (face >> 16) & 0xFF;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* entry = entries + 4 * i;
        entry[0] = ScaleChannel(entry[0], blue);
        entry[1] = ScaleChannel(entry[1], green);
        entry[2] = ScaleChannel(entry[2], red);
    }
}
