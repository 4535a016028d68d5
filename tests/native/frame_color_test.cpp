// The selected block's frame against the colours the map shows.
#include "frame_color.h"

#include <gtest/gtest.h>

#include <vector>

#include "categories.h"

namespace {

// The nearest of colors (and the black background) to frame.
int64_t NearestDistance(uint32_t frame, const std::vector<uint32_t>& colors) {
    int64_t nearest = ColorDistance(frame, 0);
    for (uint32_t color : colors) nearest = std::min(nearest, ColorDistance(frame, color));
    return nearest;
}

TEST(FrameColor, DistanceIsZeroOnlyForTheSameColourAndIgnoresTheHighByte) {
    EXPECT_EQ(ColorDistance(0x123456, 0x123456), 0);
    EXPECT_EQ(ColorDistance(0xFF123456, 0x00123456), 0);
    EXPECT_GT(ColorDistance(0x000000, 0x000001), 0);
    EXPECT_EQ(ColorDistance(0x0000FF, 0xFFFF00), ColorDistance(0xFFFF00, 0x0000FF));
    EXPECT_GT(ColorDistance(0, 0x00FF00), ColorDistance(0, 0xFF0000)) << "green weighs more than blue";
}

// Whatever the scheme, the frame is clearly apart from every colour shown,
// and no fixed colour would be: each of them is some scheme's colour.
TEST(FrameColor, TheFrameStandsApartFromEverySchemeAndFollowsIt) {
    const struct {
        std::vector<uint32_t> Colors;
        const char* What;
    } schemes[] = {
        {{DefaultColors.begin(), DefaultColors.end()}, "the defaults"},
        {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, "all white"},
        {{0xFFFFFF, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x0000FF, 0x00FF00}, "white and the bright primaries"},
        {{0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF, 0xE0E0E0}, "greys"},
        {{0x00FFFF, 0x00FFFF, 0x00FFFF, 0x00FFFF, 0x00FFFF, 0x00FFFF}, "all yellow"},
        {{0x3C3C3C, 0x0080FF, 0x0000C0, 0x00C000, 0xFF00FF, 0x000000}, "a difference palette"},
        {{0xFF282828, 0xFF3C3C3C, 0xFF800000, 0xFF008000, 0xFF008090, 0xFF0000FF}, "high bytes set"},
    };
    std::vector<uint32_t> frames;
    for (const auto& scheme : schemes) {
        SCOPED_TRACE(scheme.What);
        const uint32_t frame = FrameColorAgainst(scheme.Colors.data(), scheme.Colors.size());
        EXPECT_EQ(frame >> 24, 0u);
        // A quarter of the distance from black to white, on the squared scale: plainly another colour.
        EXPECT_GT(NearestDistance(frame, scheme.Colors), ColorDistance(0, 0xFFFFFF) / 16) << std::hex << frame;
        for (uint32_t color : scheme.Colors) EXPECT_NE(frame, color & 0xFFFFFF);
        frames.push_back(frame);
    }
    EXPECT_NE(frames[0], frames[1]) << "white is the defaults' frame and not the frame of an all-white scheme";
    EXPECT_EQ(FrameColorAgainst(schemes[0].Colors.data(), 6), frames[0]) << "the same colours, the same frame";
}

TEST(FrameColor, WithoutColoursTheFrameStandsApartFromTheBlackBackground) {
    EXPECT_EQ(FrameColorAgainst(nullptr, 0), 0xFFFFFFu);
}

}  // namespace
