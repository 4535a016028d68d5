#pragma once
// The open log by the access-time categories of its blocks, as counted so far
// (CategoryCounts): the main window's presentation whenever no other is shown.
#include "presentation.h"

const TPresentation& CategoryPresentation();
