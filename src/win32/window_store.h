#pragma once
// The main window's own values under the subkey Window of the program's key:
// where it was and whether it was maximized. Other values of the window's
// (a view's choice) go there too, through WindowKeyPath and reg.h; the main
// key keeps only the settings.
#include <windows.h>

#include <optional>

// HKEY_CURRENT_USER\WindowKeyPath: ConfigKeyPath's subkey Window.
extern const char* const WindowKeyPath;

// The window's place in the form GetWindowPlacement gives it: the restored
// rectangle in work-area coordinates, and whether it was maximized.
struct TSavedWindow {
    RECT Normal = {};
    bool Maximized = false;
};

// The place saved last; none when a value is missing or the rectangle is empty.
std::optional<TSavedWindow> ReadSavedWindow();
// Writes window's place (Left, Top, Width, Height, Maximized); a window
// minimized at exit keeps the state it had before.
void SaveWindowPlace(HWND window);
// Puts window (still hidden, or shown) at saved: on the monitor where it was,
// or centred on the primary one when no monitor holds it any more, at least
// minSize; maximized there when it was. A hidden window is shown only when maximized.
void RestoreWindowPlace(HWND window, const TSavedWindow& saved, SIZE minSize);

// A view's yes-or-no choice kept under the subkey as the DWORD name (1 or 0);
// absent when the value is missing or unreadable.
bool ReadWindowChoice(const char* name, bool absent);
void SaveWindowChoice(const char* name, bool value);
