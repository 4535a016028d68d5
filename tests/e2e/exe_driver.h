#pragma once
// Drives the real program from outside, as a person would: starts it, finds
// its windows, reads their texts, presses their buttons, waits for its end.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The program under test: VARARUVIDO_EXE (a Unix or Windows path).
std::string ProgramPath();

// A Unix path ("/tmp/x") as Wine sees it ("Z:\tmp\x"); others unchanged.
std::string WindowsPath(const std::string& path);

// Texts read in UTF-16, whole, or in the ANSI code page.
std::wstring WideWindowText(HWND window);
std::string WindowText(HWND window);
std::string ClassName(HWND window);
std::string DialogItemText(HWND dialog, int id);

// The visible top-level windows of a process, or of every process for 0.
std::vector<HWND> VisibleWindowsOf(DWORD processId);

bool EndsWith(const std::string& text, const std::string& end);

// The text of a message box (its one static control with text).
std::wstring WideMessageBoxText(HWND box);
std::string MessageBoxText(HWND box);

// Presses a dialog's button by its ID.
void PressButton(HWND dialog, int id);

// One run of the program.
class TProgramRun {
public:
    TProgramRun();  // without arguments
    explicit TProgramRun(const std::vector<std::string>& arguments);  // in the ANSI code page
    explicit TProgramRun(const std::vector<std::wstring>& arguments);
    ~TProgramRun();  // ends the program if it is still running
    TProgramRun(const TProgramRun&) = delete;
    TProgramRun& operator=(const TProgramRun&) = delete;

    // The first visible top-level window whose caption is caption, or that
    // ends with it when suffix is true; null after the timeout or when the
    // program has ended.
    HWND WaitForWindow(const std::string& caption, bool suffix = false, DWORD timeoutMs = 20000);
    // The exit code, or STILL_ACTIVE after the timeout.
    DWORD WaitForExit(DWORD timeoutMs = 20000);
    DWORD ProcessId() const { return process_.dwProcessId; }

private:
    PROCESS_INFORMATION process_ = {};
};

// Handles every message waiting for this thread.
void PumpMessages();
// Polls condition until it holds, at most timeoutMs; its last result. This
// thread's own windows keep working meanwhile: their messages are handled.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000);

// Waits until the main window's caption no longer shows the percent of its
// background pass: its counts and strip are final then.
bool WaitForCounted(HWND main, DWORD timeoutMs = 60000);

// Runs a Unix shell command line (sh -c) and waits for it to end, at most
// timeoutMs; false when it did not end in time. Its exit code is not known.
bool RunUnixCommand(const std::string& command, DWORD timeoutMs = 10000);

// Real input on the X display through xdotool, as a person's: the arguments
// are xdotool's ("mousemove 10 20 click 1", "key F3"). Returns when xdotool
// has sent it; the program's reaction is then to be polled for.
void SendRealInput(const std::string& arguments);

// A point of window's client area in screen coordinates, as xdotool takes them.
POINT ScreenPoint(HWND window, int x, int y);
