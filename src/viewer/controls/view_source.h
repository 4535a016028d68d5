#pragma once
// What the block map and the strip draw: the open log with the settings and
// the category resources it is shown with. The owner (the main window)
// keeps all of them and hands a view this value by VIEW_SETSOURCE or
// SCALEVIEW_SETSOURCE; a view without one shows no block.
struct TOpenLog;
struct TViewerSettings;
struct TCategoryResources;

struct TViewSource {
    const TOpenLog* Log;                   // borrowed, as are the others
    const TViewerSettings* Settings;       // the block size and the bounds
    const TCategoryResources* Categories;  // the palette
};
