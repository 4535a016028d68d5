#pragma once
// The colour of the selected block's frame: chosen against the colours the
// map shows now (its categories or the difference's, and its black
// background), so that the frame stands out whatever the user's scheme.
#include <cstddef>
#include <cstdint>

// How far apart two colours (0x00BBGGRR; the high byte is ignored) look: the
// squared distance with the channels weighted by the mean red, a cheap
// approximation of the eye's.
int64_t ColorDistance(uint32_t a, uint32_t b);

// The colour of a fixed set of clear colours that lies farthest from the
// nearest of colors[0 .. count) and black; the first such in the set's order
// on a tie, so that the same colours give the same frame.
uint32_t FrameColorAgainst(const uint32_t* colors, size_t count);
