#pragma once
// Tinting a grey picture by multiplying its colour table with a colour, so
// that white becomes that colour, black stays black and greys fall between.
#include <cstddef>
#include <cstdint>

// One channel scaled by another, both 0..255: a * b div 255, truncated.
constexpr uint8_t ScaleChannel(unsigned a, unsigned b) {
    const unsigned scaled = a * b / 255;
    return uint8_t(scaled > 255 ? 255 : scaled);
}

// entries: count colour-table entries of four bytes (blue, green, red,
// reserved), as a DIB holds them; face: a colour as 0x00BBGGRR. The reserved
// byte is left as it is.
void TintColorTable(uint8_t* entries, size_t count, uint32_t face);
