#pragma once
// What the settings dialog accepts: the bounds typed in milliseconds and the
// six colours. The block-size rule is in block_size.h.
#include <array>
#include <cstdint>
#include <string>

#include "categories.h"

// The last category has no bound to edit: it takes every longer time.
constexpr int EditableBounds = CategoryCount - 1;

using TBoundTexts = std::array<std::string, EditableBounds>;
using TEditableBounds = std::array<int64_t, EditableBounds>;  // microseconds

// The text of a bound's edit: whole milliseconds, truncated toward zero.
std::string BoundEditText(int64_t boundMicroseconds);

// A bound typed in milliseconds, as microseconds. False when the text is not
// wholly a signed decimal (leading blanks and one sign allowed), does not fit
// int64, or gives a product by 1000 that does not fit int64.
bool ParseBoundMilliseconds(const std::string& text, int64_t& microseconds);

// The index of the first text that is not a bound above every earlier one,
// or -1 when all five are right; bounds then holds them.
int FirstWrongBound(const TBoundTexts& texts, TEditableBounds& bounds);

// The index of the first colour equal to an earlier one, or -1 when all
// six differ.
int FirstRepeatedColor(const TCategoryColors& colors);
