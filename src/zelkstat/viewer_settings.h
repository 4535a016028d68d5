#pragma once
// The viewer's saved category bounds and colours, where there are any.
#include "categories.h"

// On Windows reads them from the viewer's registry key, read-only (the key
// is never created); elsewhere, and for whatever is missing, the defaults.
TCategoryScheme LoadViewerCategoryScheme();
