/*
 * Loads the program's accelerators, icon and cursors through function-local statics: the first
 * call loads, and later calls return the same handle, even a null one from a failed load.
 * LoadSharedResources makes those first calls up front, then builds the category resources.
 */
#include "shared_resources.h"

#include "category_resources.h"
#include "resource_ids.h"

namespace {

HINSTANCE Program() { return GetModuleHandleA(nullptr); }

}  // namespace

HACCEL AccelTable() {
    static const HACCEL table = LoadAcceleratorsA(Program(), MAKEINTRESOURCEA(IDA_MAIN));
    return table;
}

HICON MainIcon() {
    static const HICON icon = LoadIconA(Program(), "MAINICON");
    return icon;
}

HCURSOR ArrowCursor() {
    // A null instance asks for the system's own arrow, not for a resource of the program.
    static const HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
    return cursor;
}

HCURSOR ViewCursor() {
    static const HCURSOR cursor = LoadCursorA(Program(), MAKEINTRESOURCEA(IDC_VIEW_CURSOR));
    return cursor;
}

HCURSOR HandCursor() {
    static const HCURSOR cursor = LoadCursorA(Program(), MAKEINTRESOURCEA(IDC_HAND_CURSOR));
    return cursor;
}

HBRUSH BlackBrush() { return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)); }

void LoadSharedResources(TCategoryResources& categories, const TCategoryScheme& scheme) {
    // Taken now, before any window wants them.
    AccelTable();
    MainIcon();
    ArrowCursor();
    ViewCursor();
    HandCursor();
    RebuildCategoryResources(categories, scheme);
}

void FreeSharedResources(TCategoryResources& categories) { categories.FreeBrushes(); }
