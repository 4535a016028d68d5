/*
 * Starts the program on a generated log, feeds its windows seeded random input and file opens, and
 * checks after each step that it still answers. RunSoak hands the work to one TSoak, whose Run
 * makes the files, starts the program, runs the session, closes the program and deletes the files,
 * in that order. The counters in the shared report both describe the session and schedule it, and
 * its failure list ends the loop once it is not empty. The log expected on screen is kept in
 * shown_, which the opens update and the caption and record count checks read.
 */
#include "soak.h"

#include <psapi.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "exe_driver.h"
#include "hostile_files.h"
#include "main_window_text.h"
#include "program_info.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "test_support.h"

namespace {

constexpr DWORD ReplyMs = 10000;            // a program that takes longer than this to answer has hung
constexpr int OpenDialogFileNameId = 1148;  // the file name box of the system's open dialog
constexpr size_t MaxFailures = 10;
const std::string MainCaptionEnd = std::string(" - ") + ProgramTitle;

// splitmix64: the same run for the same seed.
class TRandom {
public:
    explicit TRandom(uint64_t seed) : state_(seed) {}
    // Unsigned arithmetic wraps, which the generator relies on. The state moves by a fixed step
    // and the two multiplications only mix the returned copy, so any seed works, zero included.
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must be positive, since zero would divide by zero. The remainder is
    // taken unsigned, so the result cannot be negative.
    int Below(int n) { return int(Next() % uint64_t(n)); }

private:
    uint64_t state_;
};

struct TLog {
    std::string Path;
    int32_t Records;
};

// One file the soak opens: a valid log, or a bad file with its message.
struct TOpenTarget {
    std::string Path;
    bool Valid;
    int32_t Records;
    // Points into TSoak::kinds_, so that vector must not grow or be replaced while targets exist;
    // null for a valid log.
    const THostileFile* Kind;  // for a bad file
};

// A process that cannot be opened gives an all-zero sample. Session and SoakReportText take a zero
// WorkingSet to mean that there is no sample.
TMemorySample SampleMemory(DWORD processId) {
    TMemorySample sample;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process) return sample;
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    // The size tells the system that this is the extended structure; PrivateUsage lies beyond the
    // end of the basic one the parameter type names.
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
        sample.WorkingSet = counters.WorkingSetSize;
        sample.PeakWorkingSet = counters.PeakWorkingSetSize;
        sample.Private = counters.PrivateUsage;
    }
    sample.GdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
    sample.UserObjects = GetGuiResources(process, GR_USEROBJECTS);
    CloseHandle(process);
    return sample;
}

class TSoak {
public:
    // Both references are kept, not copied, so the options and the report must outlive this
    // object.
    TSoak(const TSoakOptions& options, TSoakReport& report)
        : options_(options), report_(report), random_(options.Seed) {}

    void Run() {
        MakeFiles();
        const DWORD start = GetTickCount();
        {
            // The inner scope destroys the run object before RemoveFiles deletes the files the
            // program had open. It also bounds the life of run_, which points at this local.
            TProgramRun run({logs_[0].Path});
            run_ = &run;
            if (StartUp()) Session();
            // main_ is set even when StartUp fails for want of the view, so a program that did
            // show its window is still asked to close.
            if (main_) Close();
            // Reads the code without waiting, as Close has already waited; a program still running
            // leaves STILL_ACTIVE in the report.
            report_.ExitCode = run.WaitForExit(0);
            run_ = nullptr;
        }
        report_.Milliseconds = GetTickCount() - start;
        RemoveFiles();
    }

private:
    // The counters in the prefix go up after a step is done, so a failure inside the very first
    // open reads "action 0, open 0", while one found by the Answers check after it reads "open 1".
    void Fail(const std::string& what) {
        if (report_.Failures.size() < MaxFailures)
            report_.Failures.push_back("action " + std::to_string(report_.Actions) + ", open " +
                                       std::to_string(report_.Opens) + ": " + what);
    }

    // The order of logs_ matters: the first entry is the log the program is started with, and the
    // first three are the ones RemoveFiles deletes by index. Hostile files that should open
    // normally are appended after them.
    void MakeFiles() {
        CreateDirectoryA(options_.Folder.c_str(), nullptr);
        const struct {
            const char* Name;
            int32_t Records;
            int64_t HeaderLength;
            uint32_t Seed;
        } logs[] = {
            {"large.bin", options_.LogRecords, -1, 1},
            {"small.bin", std::max(options_.LogRecords / 7, 1), 1, 2},  // records start inside the length field
            {"Журнал проверки.bin", 3001, 40, 3},
        };
        // The second log has a seventh of the records, so 200000 gives 28571, and the lower limit
        // of 1 keeps it from being empty when LogRecords is below 7.
        for (const auto& log : logs) {
            SampleLogOptions sample;
            sample.RecordCount = log.Records;
            sample.HeaderLength = log.HeaderLength;
            sample.Seed = log.Seed;
            const std::string path = options_.Folder + "\\" + log.Name;
            WriteFileBytes(path, MakeSampleLog(sample));
            logs_.push_back({path, log.Records});
        }
        // The bad files the open dialog can return: those that exist as files,
        // within MAX_PATH (Wine's dialog crashes on a longer one).
        kinds_ = HostileFiles();
        // The loop must go by reference, because the address of kind is stored in bad_ and has to
        // stay valid after the loop.
        for (const THostileFile& kind : kinds_) {
            const std::string path = options_.Folder + "\\" + kind.Name;
            // A log held for writing is shown growing, its caption not the one the soak checks.
            if (!kind.IsFile || path.size() >= MAX_PATH || kind.Outcome == TOutcome::ShownGrowing) continue;
            kind.Make(options_.Folder, path);
            // A kind that should open in general may still have another expected outcome for this
            // path. Such a file is made but joins neither list, so the session does not open it.
            if (kind.Outcome != TOutcome::Shown)
                bad_.push_back({path, false, 0, &kind});
            else if (ExpectedOutcome(kind, path) == TOutcome::Shown)
                logs_.push_back({path, kind.Records});
        }
    }

    void RemoveFiles() {
        // Goes over all the kinds, also those MakeFiles skipped or put in no list.
        for (const THostileFile& kind : kinds_) RemoveHostileFile(options_.Folder, kind);
        for (size_t i = 0; i < 3 && i < logs_.size(); ++i) DeleteFileA(logs_[i].Path.c_str());
        // Must come last: the system removes a directory only when it is empty.
        RemoveDirectoryA(options_.Folder.c_str());
    }

    // The main window of the first log, answering the terms document of a first run.
    bool StartUp() {
        const DWORD start = GetTickCount();
        // The unsigned difference stays right when the tick counter wraps: a start of 0xFFFFFFF0
        // and a present value of 0x10 give 32 ms.
        while (GetTickCount() - start < 30000) {
            for (HWND window : VisibleWindowsOf(run_->ProcessId())) {
                const std::string caption = WindowText(window);
                // The search goes on after the button press, as the main window is found in this
                // or a later round.
                if (caption == "Антилицензия") PressButton(window, IDOK);
                if (EndsWith(caption, MainCaptionEnd)) {
                    main_ = window;
                    view_ = GetDlgItem(main_, IDC_BLOCK_VIEW);
                    shown_ = logs_[0];
                    if (!view_) Fail("the main window has no block map view");
                    return view_ != nullptr;
                }
            }
            // Serves as the pause between rounds too, and ends the search early if the program has
            // exited.
            if (run_->WaitForExit(50) != STILL_ACTIVE) break;
        }
        Fail("no main window for " + logs_[0].Path);
        return false;
    }

    // The opens spread evenly over the actions: one whenever they fall behind.
    void Session() {
        // With 10000 actions and 200 opens this is 50, so opens fall due at 0, 50, 100 and so on.
        // More opens than actions would give 0, which is raised to 1. The 64-bit type keeps the
        // product below from overflowing.
        const int64_t opensEvery = options_.Opens > 0 ? std::max(options_.Actions / options_.Opens, 1) : 0;
        while (report_.Failures.empty() && (report_.Actions < options_.Actions || report_.Opens < options_.Opens)) {
            // Once the actions are used up, the opens still owed follow one after another without
            // waiting for their turn.
            const bool openDue = report_.Opens < options_.Opens &&
                                 (report_.Actions >= options_.Actions || report_.Opens * opensEvery <= report_.Actions);
            if (openDue) {
                OpenNext();
                ++report_.Opens;
            } else {
                Act();
                ++report_.Actions;
                // Equality holds for a single pass of the loop, so the sample is taken once, right
                // after the last warm-up action.
                if (report_.Actions == options_.WarmUpActions) report_.AfterWarmUp = SampleMemory(run_->ProcessId());
            }
            if (!Answers()) Fail("the program stopped answering");
        }
        report_.AtEnd = SampleMemory(run_->ProcessId());
        // A session that ended before the warm-up did has no first sample; using the last one for
        // both makes the reported growth zero.
        if (report_.AfterWarmUp.WorkingSet == 0) report_.AfterWarmUp = report_.AtEnd;
    }

    bool Answers() {
        DWORD_PTR result = 0;
        // WM_NULL asks for nothing, but the window's thread must process it to reply, so a reply
        // shows that its message handling still runs. The IsWindow test catches a window that has
        // gone.
        return IsWindow(main_) && SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ReplyMs, &result) != 0;
    }

    // Sent, so that the program has handled it when the call returns.
    void Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, ReplyMs, &result))
            Fail("no answer to message " + std::to_string(message));
    }

    // Adds one to the kind, and one more under "during the pass" when the caption is not the final
    // one of the shown log, as while it is being counted. The values of ByKind can therefore add
    // up to more than the steps done.
    void Count(const char* kind) {
        ++report_.ByKind[kind];
        if (main_ && WindowText(main_) != MainWindowCaption(shown_.Path)) ++report_.ByKind["during the pass"];
    }

    void Act() {
        // The weights add up to 92, the limit of the draw below, and the two must change together
        // or the loop would run off the array. A draw of 45 loses 30, then 14, and the 1 left is
        // below 8, so it picks the wheel.
        static const int weights[] = {30, 14, 8, 10, 12, 10, 4, 2, 2};  // by kind below
        int pick = random_.Below(92);
        int kind = 0;
        while (pick >= weights[kind]) pick -= weights[kind++];
        switch (kind) {
            case 0: Scroll(); break;
            case 1: Key(); break;
            case 2: Wheel(); break;
            case 3: Pointer(); break;
            case 4: Zoom(); break;
            case 5: Find(); break;
            case 6: Settings(); break;
            case 7: About(); break;
            default: Terms(); break;
        }
    }

    void Scroll() {
        static const WORD codes[] = {SB_LINEUP, SB_LINEDOWN,   SB_PAGEUP,        SB_PAGEDOWN, SB_TOP,
                                     SB_BOTTOM, SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL};
        // The limit must equal the number of codes, as the 8 in Key must equal the number of keys.
        const WORD code = codes[random_.Below(9)];
        // The high word is a thumb position, which has meaning for the two thumb codes; the others
        // carry it as noise.
        Send(view_, WM_VSCROLL, MAKEWPARAM(code, random_.Below(65536)), 0);
        Count("scroll bar");
    }

    void Key() {
        static const WPARAM keys[] = {VK_HOME, VK_END, VK_PRIOR, VK_NEXT, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT};
        Send(view_, WM_KEYDOWN, keys[random_.Below(8)], 1);
        Count("key");
    }

    void Wheel() {
        // One to three notches of 120 either way, from -360 to 360. The WORD cast below keeps the
        // sign bit in place in the high word.
        const short delta = short((random_.Below(2) ? 1 : -1) * 120 * (1 + random_.Below(3)));
        Send(view_, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(delta)), 0);
        Count("wheel");
    }

    void Pointer() {
        RECT client;
        GetClientRect(view_, &client);
        // Points reach up to 19 pixels past the right and bottom edges, so a width of 100 gives 0
        // to 119. The margin also keeps the limit positive for an empty view.
        const LPARAM point = MAKELPARAM(random_.Below(client.right + 20), random_.Below(client.bottom + 20));
        // Two in three are moves and the rest presses. The button flag is drawn separately, so
        // moves occur both with and without a drag.
        Send(view_, random_.Below(3) ? WM_MOUSEMOVE : WM_LBUTTONDOWN, random_.Below(4) ? 0 : MK_LBUTTON, point);
        Count("pointer");
    }

    // Zooms in runs, so that both ends of 4..32 are reached and pressed beyond.
    void Zoom() {
        // A run has 1 to 30 steps in one direction, and the next run turns round. zoomIn_ starts
        // false, so the first run zooms in.
        if (zoomRun_ == 0) {
            zoomIn_ = !zoomIn_;
            zoomRun_ = 1 + random_.Below(30);
        }
        --zoomRun_;
        // The 1 in the high word marks a command from an accelerator key; OpenDialog sends 0
        // there, as a menu does.
        Send(main_, WM_COMMAND, MAKEWPARAM(zoomIn_ ? CMD_ZOOM_IN : CMD_ZOOM_OUT, 1), 0);
        Count("zoom");
    }

    void Find() {
        // The six search commands must have consecutive numbers.
        Send(main_, WM_COMMAND, MAKEWPARAM(CMD_FIND_1 + random_.Below(6), 1), 0);
        Count("search F1..F6");
    }

    // Opens a modal dialog of the program by its command and waits for it.
    HWND OpenDialog(int command, const std::string& caption) {
        // Posted, not sent: a modal dialog runs its own message loop inside the handler, so a sent
        // message would not return until the dialog closed.
        PostMessageA(main_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        HWND dialog = run_->WaitForWindow(caption, false, ReplyMs);
        if (!dialog) Fail("no \"" + caption + "\" after command " + std::to_string(command));
        return dialog;
    }

    // Waits until window is gone.
    bool Gone(HWND window) {
        const DWORD start = GetTickCount();
        // A hidden window counts as gone just like a destroyed one.
        while (IsWindow(window) && IsWindowVisible(window)) {
            if (GetTickCount() - start > ReplyMs) return false;
            Sleep(5);
        }
        return true;
    }

    void Close(HWND dialog, int button, const char* what) {
        PressButton(dialog, button);
        if (!Gone(dialog)) Fail(std::string(what) + " did not close");
    }

    void About() {
        if (HWND dialog = OpenDialog(CMD_ABOUT, "О программе")) Close(dialog, IDOK, "the about dialog");
        Count("about");
    }

    void Terms() {
        if (HWND dialog = OpenDialog(CMD_TERMS, "Антилицензия"))
            Close(dialog, random_.Below(2) ? IDOK : IDCANCEL, "the terms");
        Count("terms");
    }

    // New rising bounds, six different colours and a new scale, accepted.
    void Settings() {
        HWND dialog = OpenDialog(CMD_SETTINGS, "Настройка");
        Count("settings");
        if (!dialog) return;
        // Draws 4 to 32, both ends included.
        SetDlgItemInt(dialog, IDC_SETUP_SCALE, UINT(4 + random_.Below(29)), FALSE);
        // The first bound is 0 to 4 and each next one is 1 to 400 higher, so the five rise
        // strictly and the last is at most 1604. The loop needs consecutive control ids.
        int64_t bound = random_.Below(5);
        for (int id = IDC_SETUP_BOUND_1; id <= IDC_SETUP_BOUND_5; ++id) {
            SetDlgItemTextA(dialog, id, std::to_string(bound).c_str());
            bound += 1 + random_.Below(400);
        }
        // Clearing the low four bits leaves room to add 0 to 5 without a carry, so the six colours
        // differ: 0x1234F0 gives 0x1234F0 to 0x1234F5.
        const COLORREF base = COLORREF(random_.Next() & 0xFFFFF0);
        for (int i = 0; i < 6; ++i)
            Send(GetDlgItem(dialog, IDC_SETUP_COLOR_1 + i), COLORBOX_SETCOLOR, (base + COLORREF(i)) & 0xFFFFFF, 0);
        PressButton(dialog, IDOK);
        if (!Gone(dialog)) {
            // Gone has already waited its full time, so a box refusing the values should be up by
            // now and a short wait is enough.
            if (HWND box = run_->WaitForWindow("Ошибка", false, 100))
                Fail("settings refused: " + MessageBoxText(box));
            else
                Fail("the settings dialog did not close");
        }
    }

    // Each list has its own counter and is walked in a circle, so opens 0 to 3 take logs_[0],
    // bad_[0], logs_[1] and bad_[1]. With no bad files every open is a valid one.
    void OpenNext() {
        // Valid and bad in turn; the bad ones in the order of their kinds.
        const bool valid = report_.Opens % 2 == 0 || bad_.empty();
        TOpenTarget target = valid ? TOpenTarget{logs_[size_t(validOpens_) % logs_.size()].Path, true,
                                                 logs_[size_t(validOpens_) % logs_.size()].Records, nullptr}
                                   : bad_[size_t(badOpens_) % bad_.size()];
        (valid ? validOpens_ : badOpens_)++;
        // Counted before the dialog opens, while shown_ still names the previous log, so an open
        // that interrupts its pass is noticed.
        Count(valid ? "open valid" : "open bad");

        // Declared at this level so that the file stays held until the function returns, through
        // the error box and the check after it.
        std::unique_ptr<THeldForWriting> writer;
        if (target.Kind && target.Kind->HeldForWriting) writer = std::make_unique<THeldForWriting>(target.Path);
        HWND dialog = OpenDialog(CMD_OPEN, "Открыть журнал");
        if (!dialog) return;
        SetDlgItemTextA(dialog, OpenDialogFileNameId, target.Path.c_str());
        PressButton(dialog, IDOK);
        if (target.Valid) {
            if (!Gone(dialog)) return Fail("the open dialog stayed for " + target.Path);
            // Must be set before ExpectShown, which compares the window with it. The path for bad
            // files leaves it alone, because a refused file should leave the previous log on
            // screen.
            shown_ = {target.Path, target.Records};
            ExpectShown("after opening");
            return;
        }
        HWND box = run_->WaitForWindow("Ошибка", false, ReplyMs);
        if (!box) return Fail(std::string("no error box for ") + target.Kind->What);
        const std::string expected = ExpectedMessage(target.Kind->Outcome, target.Path);
        // A wrong text is recorded without returning, so the box is still dismissed and does not
        // block the program's closing.
        if (MessageBoxText(box) != expected) Fail(std::string("wrong message for ") + target.Kind->What);
        Close(box, IDOK, "the error box");
        ExpectShown(std::string("after ") + target.Kind->What);
    }

    // The log opened last is still the one shown, counted or being counted.
    void ExpectShown(const std::string& when) {
        const std::string caption = WindowText(main_);
        // Only the fixed start of the counting caption is compared, as what follows changes with
        // the progress.
        const std::string counting = FileNamePart(shown_.Path) + " (подсчёт: ";
        if (caption != MainWindowCaption(shown_.Path) && caption.compare(0, counting.size(), counting) != 0)
            Fail("caption " + when + ": " + caption);
        // Checked even while counting, so the total must be on screen before the pass ends.
        if (DialogItemText(main_, IDC_TOTAL) != std::to_string(shown_.Records))
            Fail("record count " + when + ": " + DialogItemText(main_, IDC_TOTAL));
    }

    void Close() {
        // Posted, so that a hung program costs the bounded wait below and not an endless one.
        PostMessageA(main_, WM_CLOSE, 0, 0);
        if (run_->WaitForExit(30000) == STILL_ACTIVE) Fail("the program did not end after its close box");
    }

    const TSoakOptions& options_;
    TSoakReport& report_;
    TRandom random_;
    // Set only inside the inner block of Run; the methods that use it must be called from there.
    TProgramRun* run_ = nullptr;
    HWND main_ = nullptr, view_ = nullptr;
    std::vector<TLog> logs_;
    std::vector<THostileFile> kinds_;
    std::vector<TOpenTarget> bad_;
    TLog shown_;
    int validOpens_ = 0, badOpens_ = 0;
    int zoomRun_ = 0;
    bool zoomIn_ = false;
};

// Counts 1048576 bytes to the megabyte, so 1572864 gives "1.5 MB".
std::string Megabytes(uint64_t bytes) {
    char text[32];
    snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string Sample(const TMemorySample& sample) {
    std::string text = "working set " + Megabytes(sample.WorkingSet) + ", private " + Megabytes(sample.Private) +
                       ", peak working set " + Megabytes(sample.PeakWorkingSet);
    if (sample.GdiObjects || sample.UserObjects)
        text += ", GDI objects " + std::to_string(sample.GdiObjects) + ", USER objects " +
                std::to_string(sample.UserObjects);
    return text;
}

}  // namespace

TSoakReport RunSoak(const TSoakOptions& options) {
    TSoakReport report;
    TSoak(options, report).Run();
    return report;
}

std::string SoakReportText(const TSoakOptions& options, const TSoakReport& report) {
    std::ostringstream out;
    out << "soak: " << report.Actions << " actions and " << report.Opens << " opens in " << report.Milliseconds / 1000.0
        << " s (seed " << options.Seed << ")\n";
    for (const auto& [kind, count] : report.ByKind) out << "  " << kind << ": " << count << "\n";
    // A session shorter than its warm-up shows the number of actions it really did, since its
    // first sample is then the one from the end.
    out << "after " << std::min(options.WarmUpActions, report.Actions) << " actions: " << Sample(report.AfterWarmUp)
        << "\n";
    out << "at the end: " << Sample(report.AtEnd) << "\n";
    // A zero here means that no sample could be taken, and would be the divisor below.
    if (report.AfterWarmUp.WorkingSet) {
        // Both sides become double before the subtraction, since an unsigned difference would wrap
        // when the memory shrank. From 50 MB to 49 MB gives -2.00 %.
        const double growth = 100.0 * (double(report.AtEnd.WorkingSet) - double(report.AfterWarmUp.WorkingSet)) /
                              report.AfterWarmUp.WorkingSet;
        char text[64];
        snprintf(text, sizeof text, "working set growth: %+.2f %%\n", growth);
        out << text;
    }
    out << "exit code: " << report.ExitCode << "\n";
    out << "failures: " << report.Failures.size() << "\n";
    for (const std::string& failure : report.Failures) out << "  " << failure << "\n";
    return out.str();
}
