/*
 * Maps the two-valued strip style to one stored yes/no window choice and back, with stacked bars
 * as false.
 */
#include "strip_style_store.h"

#include "window_store.h"

namespace {

constexpr const char* WorstBlockValue = "StripWorstBlock";

}  // namespace

TStripStyle LoadStripStyle() {
    return ReadWindowChoice(WorstBlockValue, false) ? TStripStyle::WorstBlock : TStripStyle::Stacked;
}

void SaveStripStyle(TStripStyle style) { SaveWindowChoice(WorstBlockValue, style == TStripStyle::WorstBlock); }
