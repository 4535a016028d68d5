#pragma once
// The strip's style, kept as the DWORD StripWorstBlock (1: the slowest
// block's colour, 0: stacked bars) under the subkey Window of the program's key.
#include "strip_columns.h"

// Stacked bars when the value is missing or unreadable.
TStripStyle LoadStripStyle();
void SaveStripStyle(TStripStyle style);
