// The end-to-end driver as a command, for scripts:
//   vdriver wait-main [TIMEOUT_MS]  waits until a main window is visible, prints its caption
//   vdriver wait-shown [TIMEOUT_MS] waits until the viewer shows a main window (prints its
//                                   caption, exit code 0) or its own message box (prints the
//                                   box's text, exit code 3), whichever comes first
//   vdriver follow [TIMEOUT_MS]     watches the main window of a log being written until its
//                                   caption, growing once, is the plain one again; prints each
//                                   new total, then the last counts and shares (exit code 0),
//                                   or the program's message box's text (exit code 3)
//   vdriver close-main              closes every main window, as the close box does
//   vdriver config                  prints the values of the settings key
//   vdriver control-rect ID         prints the screen rectangle of the main window's control ID
//                                   as "X Y WIDTH HEIGHT" (its client area), for a script's crop or click
//   vdriver soak FOLDER [ACTIONS [OPENS [SEED]]]
//                                   a long session with the program (VARARUVIDO_EXE) and its report
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "code_page_text.h"
#include "exe_driver.h"
#include "program_info.h"
#include "resource_ids.h"
#include "soak.h"
#include "test_support.h"

namespace {

std::vector<HWND> MainWindows() {
    std::vector<HWND> found;
    for (HWND window : VisibleWindowsOf(0))
        if (EndsWith(WindowText(window), std::string(" - ") + ProgramTitle)) found.push_back(window);
    return found;
}

int WaitMain(DWORD timeoutMs) {
    std::vector<HWND> windows;
    if (WaitUntil([&] { return !(windows = MainWindows()).empty(); }, timeoutMs)) {
        std::printf("%s\n", WindowText(windows.front()).c_str());
        return 0;
    }
    std::fprintf(stderr, "vdriver: no main window after %lu ms\n", timeoutMs);
    return 1;
}

// The viewer's own message box: a dialog of a vararuvido.exe process under the program's title.
HWND ProgramMessageBox() {
    for (HWND window : VisibleWindowsOf(0)) {
        if (ClassName(window) != "#32770" || WindowText(window) != ProgramTitle) continue;
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        if (!process) continue;
        char image[MAX_PATH] = {};
        DWORD length = MAX_PATH;
        const bool named = QueryFullProcessImageNameA(process, 0, image, &length) != FALSE;
        CloseHandle(process);
        if (named && EndsWith(CharLowerA(image), "vararuvido.exe")) return window;
    }
    return nullptr;
}

// The ANSI text as UTF-8, with Unix line ends, for a script's terminal.
std::string Utf8Lines(const std::string& ansi) {
    std::string utf8 = NarrowFrom(WideFrom(ansi, CP_ACP), CP_UTF8);
    utf8.erase(std::remove(utf8.begin(), utf8.end(), '\r'), utf8.end());
    return utf8;
}

// The main window's caption (0), or the program's own message box's text (3).
int WaitShown(DWORD timeoutMs) {
    std::vector<HWND> windows;
    HWND box = nullptr;
    if (WaitUntil([&] { return !(windows = MainWindows()).empty() || (box = ProgramMessageBox()) != nullptr; },
                  timeoutMs)) {
        std::printf("%s\n", Utf8Lines(windows.empty() ? MessageBoxText(box) : WindowText(windows.front())).c_str());
        return windows.empty() ? 3 : 0;
    }
    std::fprintf(stderr, "vdriver: neither a main window nor a message after %lu ms\n", timeoutMs);
    return 1;
}

std::string FieldText(HWND window, int id) { return WindowText(GetDlgItem(window, id)); }

// A message box of the program ends the watch at once: its text, exit code 3.
int Follow(DWORD timeoutMs) {
    std::vector<HWND> windows;
    if (!WaitUntil([&] { return !(windows = MainWindows()).empty(); }, 30000)) {
        std::fprintf(stderr, "vdriver: no main window\n");
        return 1;
    }
    const HWND main = windows.front();
    bool grew = false;
    std::string total;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeoutMs) {
        if (HWND box = ProgramMessageBox()) {
            std::printf("%s\n", Utf8Lines(MessageBoxText(box)).c_str());
            return 3;
        }
        const std::string caption = WindowText(main);
        if (caption.empty()) {  // going, before its message box comes
            Sleep(10);
            continue;
        }
        const bool growingNow = caption.find(" (идёт запись: ") != std::string::npos;
        grew = grew || growingNow;
        const std::string now = FieldText(main, IDC_TOTAL);
        if (now != total) std::printf("total %s\n", (total = now).c_str());
        if (grew && !growingNow && caption.find(" (") == std::string::npos) {
            const int counts[] = {IDC_COUNT_1, IDC_COUNT_2, IDC_COUNT_3, IDC_COUNT_4, IDC_COUNT_5, IDC_COUNT_6};
            const int shares[] = {IDC_SHARE_1, IDC_SHARE_2, IDC_SHARE_3, IDC_SHARE_4, IDC_SHARE_5, IDC_SHARE_6};
            for (int i = 0; i < 6; ++i)
                std::printf("category %d %s %s\n", i, FieldText(main, counts[i]).c_str(), FieldText(main, shares[i]).c_str());
            std::printf("caption %s\n", Utf8Lines(caption).c_str());
            std::printf("header %s\n", Utf8Lines(FieldText(main, IDC_HEADER_EDIT)).c_str());
            return 0;
        }
        std::fflush(stdout);
        Sleep(10);
    }
    std::fprintf(stderr, "vdriver: the log was %s after %lu ms\n", grew ? "still growing" : "never shown growing", timeoutMs);
    return 1;
}

int CloseMain() {
    for (HWND window : MainWindows()) PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
}

int PrintConfig() {
    for (const auto& [name, value] : ReadConfigValues()) {
        std::printf("%-10s %-9s", name.c_str(),
                    value.Type == REG_DWORD   ? "REG_DWORD"
                    : value.Type == REG_QWORD ? "REG_QWORD"
                                              : "other");
        if (value.Data.size() == 4) {
            uint32_t v;
            std::memcpy(&v, value.Data.data(), 4);
            std::printf(" 0x%08lX (%ld)\n", (unsigned long)v, (long)int32_t(v));
        } else if (value.Data.size() == 8) {
            int64_t v;
            std::memcpy(&v, value.Data.data(), 8);
            std::printf(" %lld\n", (long long)v);
        } else {
            std::printf(" %u bytes\n", unsigned(value.Data.size()));
        }
    }
    return 0;
}

int PrintControlRect(int id) {
    const std::vector<HWND> windows = MainWindows();
    const HWND control = windows.empty() ? nullptr : GetDlgItem(windows.front(), id);
    RECT client = {};
    if (!control || !GetClientRect(control, &client)) {
        std::fprintf(stderr, "vdriver: no control %d in a main window\n", id);
        return 1;
    }
    POINT origin = {0, 0};
    ClientToScreen(control, &origin);
    std::printf("%ld %ld %ld %ld\n", long(origin.x), long(origin.y), long(client.right), long(client.bottom));
    return 0;
}

int Soak(int argc, char** argv) {
    if (argc < 3) return 2;
    TSoakOptions options;
    options.Folder = argv[2];
    if (argc > 3) options.Actions = std::atoi(argv[3]);
    if (argc > 4) options.Opens = std::atoi(argv[4]);
    if (argc > 5) options.Seed = uint32_t(std::strtoul(argv[5], nullptr, 10));
    options.WarmUpActions = std::min(1000, options.Actions / 10);
    const TSoakReport report = RunSoak(options);
    std::fputs(SoakReportText(options, report).c_str(), stdout);
    return report.Failures.empty() && report.ExitCode == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "wait-main") return WaitMain(argc > 2 ? DWORD(std::atol(argv[2])) : 30000);
    if (command == "wait-shown") return WaitShown(argc > 2 ? DWORD(std::atol(argv[2])) : 30000);
    if (command == "follow") return Follow(argc > 2 ? DWORD(std::atol(argv[2])) : 120000);
    if (command == "close-main") return CloseMain();
    if (command == "config") return PrintConfig();
    if (command == "control-rect" && argc > 2) return PrintControlRect(std::atoi(argv[2]));
    if (command == "soak" && argc > 2) return Soak(argc, argv);
    std::fprintf(stderr,
                 "usage: vdriver wait-main [TIMEOUT_MS] | wait-shown [TIMEOUT_MS] | follow [TIMEOUT_MS] | close-main | config | "
                 "control-rect ID | soak FOLDER [ACTIONS [OPENS [SEED]]]\n");
    return 2;
}
