#include "exe_driver.h"

#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "code_page_text.h"

namespace {

constexpr DWORD PollMs = 20;

std::wstring Quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

std::vector<std::wstring> WideArguments(const std::vector<std::string>& arguments) {
    std::vector<std::wstring> wide;
    for (const std::string& argument : arguments) wide.push_back(WideFrom(argument, CP_ACP));
    return wide;
}

BOOL CALLBACK CollectVisibleWindow(HWND window, LPARAM context) {
    auto* found = reinterpret_cast<std::pair<DWORD, std::vector<HWND>>*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if ((found->first == 0 || owner == found->first) && IsWindowVisible(window)) found->second.push_back(window);
    return TRUE;
}

BOOL CALLBACK FindMessageText(HWND child, LPARAM context) {
    auto* text = reinterpret_cast<std::wstring*>(context);
    if (_stricmp(ClassName(child).c_str(), "Static") == 0) {
        const std::wstring own = WideWindowText(child);
        if (!own.empty()) {
            *text = own;
            return FALSE;
        }
    }
    return TRUE;
}

}  // namespace

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string ProgramPath() {
    const char* path = std::getenv("VARARUVIDO_EXE");
    if (!path || !*path) throw std::runtime_error("VARARUVIDO_EXE is not set");
    return WindowsPath(path);
}

std::string WindowsPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string windows = "Z:" + path;
    for (char& c : windows)
        if (c == '/') c = '\\';
    return windows;
}

std::wstring WideWindowText(HWND window) {
    wchar_t text[4096];
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                             5000, &length))
        return {};
    return std::wstring(text, length);
}

std::string WindowText(HWND window) { return NarrowFrom(WideWindowText(window), CP_ACP); }

std::string ClassName(HWND window) {
    char name[256];
    const int length = GetClassNameA(window, name, sizeof name);
    return std::string(name, length > 0 ? length : 0);
}

std::string DialogItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? WindowText(item) : "<no control " + std::to_string(id) + ">";
}

std::vector<HWND> VisibleWindowsOf(DWORD processId) {
    std::pair<DWORD, std::vector<HWND>> found{processId, {}};
    EnumWindows(CollectVisibleWindow, reinterpret_cast<LPARAM>(&found));
    return found.second;
}

std::wstring WideMessageBoxText(HWND box) {
    std::wstring text;
    EnumChildWindows(box, FindMessageText, reinterpret_cast<LPARAM>(&text));
    return text;
}

std::string MessageBoxText(HWND box) { return NarrowFrom(WideMessageBoxText(box), CP_ACP); }

void PressButton(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TProgramRun::TProgramRun() : TProgramRun(std::vector<std::wstring>()) {}

TProgramRun::TProgramRun(const std::vector<std::string>& arguments) : TProgramRun(WideArguments(arguments)) {}

TProgramRun::TProgramRun(const std::vector<std::wstring>& arguments) {
    const std::string program = ProgramPath();
    std::wstring commandLine = Quoted(WideFrom(program, CP_ACP));
    for (const std::wstring& argument : arguments) commandLine += L" " + Quoted(argument);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessW(WideFrom(program, CP_ACP).c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process_))
        throw std::runtime_error("cannot start " + program + ", error " + std::to_string(GetLastError()));
    WaitForInputIdle(process_.hProcess, 5000);
}

TProgramRun::~TProgramRun() {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

HWND TProgramRun::WaitForWindow(const std::string& caption, bool suffix, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    do {
        for (HWND window : VisibleWindowsOf(process_.dwProcessId)) {
            const std::string text = WindowText(window);
            if (suffix ? EndsWith(text, caption) : text == caption) return window;
        }
        if (WaitForSingleObject(process_.hProcess, PollMs) == WAIT_OBJECT_0) return nullptr;
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

DWORD TProgramRun::WaitForExit(DWORD timeoutMs) {
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (condition()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, PollMs, QS_ALLINPUT);
    }
}

bool WaitForCounted(HWND main, DWORD timeoutMs) {
    return WaitUntil([main] { return WindowText(main).find(" (подсчёт: ") == std::string::npos; }, timeoutMs);
}

bool RunUnixCommand(const std::string& command, DWORD timeoutMs) {
    // Wine starts a Unix program given by its path on drive Z:, but without a
    // process handle; so the shell leaves a mark when the command is done.
    static int run = 0;
    const std::string mark =
        "/tmp/vararuvido-unix-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++run);
    const std::string program = "Z:\\bin\\sh";
    std::string commandLine = "sh -c \"" + command + "; touch " + mark + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        throw std::runtime_error("cannot start sh, error " + std::to_string(GetLastError()));
    // The handles given back for a Unix program are left alone: closing them
    // was seen to leave this process's HKEY_CURRENT_USER invalid (error 6),
    // as if another handle of ours had taken their number.
    const std::string windowsMark = WindowsPath(mark);
    const bool done = WaitUntil([&] { return GetFileAttributesA(windowsMark.c_str()) != INVALID_FILE_ATTRIBUTES; },
                                timeoutMs);
    DeleteFileA(windowsMark.c_str());
    return done;
}

void SendRealInput(const std::string& arguments) {
    // The next input never overtakes this one.
    if (!RunUnixCommand("/usr/bin/xdotool " + arguments))
        throw std::runtime_error("xdotool " + arguments + " did not finish");
}

POINT ScreenPoint(HWND window, int x, int y) {
    POINT point = {x, y};
    ClientToScreen(window, &point);
    return point;
}
