/*
 * Keeps the main window's place and its views' choices in the registry under the current user.
 * SaveWindowPlace stores the restored rectangle as origin and size, ReadSavedWindow checks the
 * size and rebuilds the edges, and RestoreWindowPlace applies the result to a window. The
 * rectangle is saved just as GetWindowPlacement gives it, so it can go back through
 * SetWindowPlacement without conversion.
 */
#include "window_store.h"

#include "reg.h"
#include "window_layout.h"

const char* const WindowKeyPath = "Software\\Orvo\\ZELKLogViewer\\Window";

namespace {

TRect RectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT RectOf(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// The work area of the primary monitor, in the coordinates of a placement's rectangle.
TRect PrimaryWorkArea() {
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // A placement's coordinates count from the work area's corner, so the origin is 0,0: a work
    // area from 0,40 to 1920,1080 becomes 0,0 to 1920,1040.
    return {0, 0, work.right - work.left, work.bottom - work.top};
}

}  // namespace

std::optional<TSavedWindow> ReadSavedWindow() {
    TScopedKey key(OpenKeyForReading(HKEY_CURRENT_USER, WindowKeyPath));
    if (!key.get()) return std::nullopt;
    uint32_t left, top, width, height;
    if (!QueryDWord(key.get(), "Left", left) || !QueryDWord(key.get(), "Top", top) ||
        !QueryDWord(key.get(), "Width", width) || !QueryDWord(key.get(), "Height", height))
        return std::nullopt;
    // A hand-edited key may hold anything: sizes beyond any screen are no place.
    if (int32_t(width) <= 0 || int32_t(height) <= 0 || width > 0x10000 || height > 0x10000) return std::nullopt;
    TSavedWindow saved;
    // The values are read unsigned, and the casts bring back negative origins: Left 0xFFFFFF38 is
    // -200, and with Width 800 the right edge is 600.
    saved.Normal = {int32_t(left), int32_t(top), int32_t(left) + int32_t(width), int32_t(top) + int32_t(height)};
    saved.Maximized = ReadBool(key.get(), "Maximized", false);
    return saved;
}

void SaveWindowPlace(HWND window) {
    WINDOWPLACEMENT place = {};
    place.length = sizeof place;
    if (!GetWindowPlacement(window, &place)) return;
    TScopedKey key(OpenKey(HKEY_CURRENT_USER, WindowKeyPath));
    if (!key.get()) return;  // the place is lost, the settings are not
    const RECT& normal = place.rcNormalPosition;
    // For a minimized window showCmd says nothing of the earlier state; the flag tells whether
    // restoring it would maximize it.
    const bool maximized = place.showCmd == SW_SHOWMAXIMIZED ||
                           (place.showCmd == SW_SHOWMINIMIZED && (place.flags & WPF_RESTORETOMAXIMIZED));
    WriteInteger(key.get(), "Left", normal.left);
    WriteInteger(key.get(), "Top", normal.top);
    WriteInteger(key.get(), "Width", normal.right - normal.left);
    WriteInteger(key.get(), "Height", normal.bottom - normal.top);
    WriteBool(key.get(), "Maximized", maximized);
}

void RestoreWindowPlace(HWND window, const TSavedWindow& saved, SIZE minSize) {
    const bool onAMonitor = MonitorFromRect(&saved.Normal, MONITOR_DEFAULTTONULL) != nullptr;
    WINDOWPLACEMENT place = {};
    place.length = sizeof place;
    GetWindowPlacement(window, &place);
    place.flags = 0;
    place.rcNormalPosition =
        RectOf(RestoredWindowRect(RectOf(saved.Normal), minSize.cx, minSize.cy, onAMonitor, PrimaryWorkArea()));
    // This step keeps the visibility as it was: a visible window is shown in its normal state, a
    // hidden one stays hidden.
    place.showCmd = IsWindowVisible(window) ? SW_SHOWNORMAL : SW_HIDE;
    SetWindowPlacement(window, &place);
    // Maximized from the restored place, which it keeps for the restore box:
    // Wine takes the window's rectangle of that moment as the restored one.
    if (saved.Maximized) ShowWindow(window, SW_SHOWMAXIMIZED);
}

bool ReadWindowChoice(const char* name, bool absent) {
    const TScopedKey key(OpenKeyForReading(HKEY_CURRENT_USER, WindowKeyPath));
    uint32_t value = 0;
    // A key that cannot be opened and a value that cannot be read both give the caller's default;
    // any nonzero DWORD counts as true.
    if (!key.get() || !QueryDWord(key.get(), name, value)) return absent;
    return value != 0;
}

void SaveWindowChoice(const char* name, bool value) {
    const TScopedKey key(OpenKey(HKEY_CURRENT_USER, WindowKeyPath));
    if (key.get()) WriteInteger(key.get(), name, value ? 1 : 0);
}
