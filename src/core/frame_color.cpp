#include "frame_color.h"

#include <algorithm>

namespace {

int32_t Red(uint32_t color) { return int32_t(color & 0xFF); }
int32_t Green(uint32_t color) { return int32_t((color >> 8) & 0xFF); }
int32_t Blue(uint32_t color) { return int32_t((color >> 16) & 0xFF); }

// Every colour of the channels 0, 85, 170 and 255: 64 colours, the bright ones first, so
// that a tie between a bright colour and a dim one gives the bright one.
constexpr int32_t Levels[] = {255, 170, 85, 0};

uint32_t Candidate(int index) {
    const int32_t red = Levels[index % 4], green = Levels[index / 4 % 4], blue = Levels[index / 16];
    return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}

constexpr int CandidateCount = 64;

}  // namespace

int64_t ColorDistance(uint32_t a, uint32_t b) {
    const int64_t meanRed = (Red(a) + Red(b)) / 2;
    const int64_t red = Red(a) - Red(b), green = Green(a) - Green(b), blue = Blue(a) - Blue(b);
    return ((512 + meanRed) * red * red >> 8) + 4 * green * green + ((767 - meanRed) * blue * blue >> 8);
}

uint32_t FrameColorAgainst(const uint32_t* colors, size_t count) {
    uint32_t best = Candidate(0);
    int64_t bestNearest = -1;
    for (int i = 0; i < CandidateCount; ++i) {
        const uint32_t candidate = Candidate(i);
        int64_t nearest = ColorDistance(candidate, 0);
        for (size_t k = 0; k < count; ++k) nearest = std::min(nearest, ColorDistance(candidate, colors[k]));
        if (nearest > bestNearest) {
            best = candidate;
            bestNearest = nearest;
        }
    }
    return best;
}
