// The about picture's tint: each channel times the face colour's, div 255.
#include "palette_tint.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

constexpr uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }

// The grey ramp of the picture's colour table: entry i is (i, i, i), reserved byte 0.
std::vector<uint8_t> GreyRamp() {
    std::vector<uint8_t> table(256 * 4);
    for (unsigned i = 0; i < 256; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = uint8_t(i);
    return table;
}

// (red, green, blue) of one entry.
std::array<unsigned, 3> Entry(const std::vector<uint8_t>& table, unsigned i) {
    return {table[4 * i + 2], table[4 * i + 1], table[4 * i]};
}

struct TTintCase {
    uint32_t Face;
    unsigned Index;
    std::array<unsigned, 3> Expected;
};

TEST(PaletteTint, GreyRampTakesTheFaceColour) {
    const TTintCase cases[] = {
        {Rgb(192, 192, 192), 255, {192, 192, 192}},  // white becomes the face
        {Rgb(192, 192, 192), 252, {189, 189, 189}},  // the background, truncated
        {Rgb(192, 192, 192), 0, {0, 0, 0}},          // black stays black
        {Rgb(236, 233, 216), 128, {118, 116, 108}},  // channels apart, in their own order
        {Rgb(236, 233, 216), 255, {236, 233, 216}},
        {Rgb(255, 255, 255), 77, {77, 77, 77}},  // a white face changes nothing
        {Rgb(0, 0, 0), 255, {0, 0, 0}},
    };
    for (const TTintCase& c : cases) {
        std::vector<uint8_t> table = GreyRamp();
        TintColorTable(table.data(), 256, c.Face);
        EXPECT_EQ(Entry(table, c.Index), c.Expected)
            << "face 0x" << std::hex << c.Face << " entry " << std::dec << c.Index;
    }
}

TEST(PaletteTint, KeepsTheReservedByteAndStopsAtTheCount) {
    std::vector<uint8_t> table = {200, 200, 200, 0x5A, 200, 200, 200, 0x77};
    TintColorTable(table.data(), 1, Rgb(100, 100, 100));
    EXPECT_EQ(table, (std::vector<uint8_t>{78, 78, 78, 0x5A, 200, 200, 200, 0x77}));
}

}  // namespace
