#include "viewer_settings.h"

// The viewer keeps its settings only in the Windows registry.
TCategoryScheme LoadViewerCategoryScheme() { return {}; }
