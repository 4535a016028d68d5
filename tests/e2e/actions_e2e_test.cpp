// The commands that act on the open log, used through the real program with
// real keys: the saves against zelkstat.exe's files, Go to LBA, copy, the
// recent logs across restarts, and the latency pane against zelkstat.exe's zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exe_driver.h"
#include "main_window_text.h"
#include "program_info.h"
#include "resource_ids.h"
#include "sample_log.h"
#include "test_support.h"

namespace {

constexpr int64_t SampleRecords = 20000;
constexpr int FileNameEdit = 1148;  // the name's edit in the system's save dialog

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// zelkstat.exe, built beside the viewer.
std::string ZelkstatPath() {
    const std::string viewer = WindowsPath(ProgramPath());
    return viewer.substr(0, viewer.find_last_of('\\') + 1) + "zelkstat.exe";
}

// zelkstat.exe with arguments, its output into stdoutPath if one is given; its exit code.
DWORD RunZelkstat(const std::string& arguments, const std::string& stdoutPath = "") {
    const std::string program = ZelkstatPath();
    std::string commandLine = "\"" + program + "\" " + arguments;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    const HANDLE out = stdoutPath.empty() ? INVALID_HANDLE_VALUE
                                          : CreateFileA(stdoutPath.c_str(), GENERIC_WRITE, 0, &inherited,
                                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (out != INVALID_HANDLE_VALUE) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION process = {};
    const bool started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr,
                                        out != INVALID_HANDLE_VALUE, 0, nullptr, nullptr, &startup, &process);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (!started) return DWORD(-1);
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::string RecentValue(const std::string& name) {
    HKEY key;
    const std::string path = std::string("Software\\Orvo\\ZELKLogViewer\\Recent");
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<no key>";
    char data[1024] = {};
    DWORD type = 0, size = sizeof data - 1;
    const LONG status = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return "<none>";
    return type == REG_SZ ? std::string(data) : "<not REG_SZ>";
}

std::string Hex(int64_t value) {
    char hex[32];
    snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(value));
    return hex;
}

// Digits in groups of three apart by spaces.
std::string Grouped(int64_t value) {
    std::string digits = std::to_string(value);
    for (size_t end = digits.size(); end > 3; end -= 3) digits.insert(end - 3, " ");
    return digits;
}

class ActionsByHandTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteConfigKey();
        SetConfigValue("FirstRun", REG_DWORD, DWordBytes(0));  // no terms document in the way
        log_ = MakeLog("disk.bin");
        Start(log_);
    }
    void TearDown() override {
        run_.reset();
        DeleteConfigKey();
    }

    std::string MakeLog(const std::string& name) {
        const std::string path = dir_.File(name);
        SampleLogOptions options;
        options.RecordCount = SampleRecords;
        EXPECT_TRUE(WriteSampleLog(path, options));
        return path;
    }
    void Start(const std::string& log) {
        run_ = std::make_unique<TProgramRun>(std::vector<std::string>{log});
        main_ = run_->WaitForWindow(std::string(" - ") + ProgramTitle, true);
        ASSERT_TRUE(main_);
        // A click on the map's corner gives the window the keyboard focus.
        ClickAt(GetDlgItem(main_, IDC_BLOCK_VIEW), "click 1");
        ASSERT_TRUE(WaitUntil([&] { return !Text(IDC_SELECTED_LBA).empty(); }));
    }
    void Exit() {
        SendRealInput("key alt+x");
        EXPECT_EQ(run_->WaitForExit(), 0u);
    }

    std::string Text(int id) const { return DialogItemText(main_, id); }
    void ClickAt(HWND control, const std::string& click) {
        const POINT p = ScreenPoint(control, 4, 4);
        SendRealInput("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + click);
    }
    HWND WaitFor(const std::string& caption) { return run_->WaitForWindow(caption, false, 10000); }
    bool Gone(HWND window) {
        return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); });
    }
    // The main window's File menu opened with the keys, then its item n (from 0) chosen.
    void FileMenuItem(int n) { MenuItem(0, n); }
    // Menu m of the menu bar (from 0) opened with the keys, then its item n chosen.
    void MenuItem(int m, int n) {
        SendRealInput("key F10");
        for (int i = 0; i < m; ++i) SendRealInput("key Right");
        SendRealInput("key Down");
        std::string keys;
        for (int i = 0; i < n; ++i) keys += " Down";
        SendRealInput("key" + keys + " Return");
    }
    // The save dialog captioned caption: path typed over the offered name.
    void SaveAs(const std::string& caption, const std::string& path) {
        const HWND dialog = WaitFor(caption);
        ASSERT_TRUE(dialog) << caption;
        ASSERT_TRUE(GetDlgItem(dialog, FileNameEdit));
        SendRealInput("key ctrl+a");
        SendRealInput("type '" + path + "'");
        SendRealInput("key Return");
    }
    // A window of the program captioned caption other than besides and
    // without a file name's edit: a message box over a dialog of that caption.
    HWND WaitForBox(const std::string& caption, HWND besides = nullptr) {
        HWND found = nullptr;
        WaitUntil([&] {
            for (HWND window : VisibleWindowsOf(run_->ProcessId()))
                if (window != besides && WindowText(window) == caption && !GetDlgItem(window, FileNameEdit))
                    found = window;
            return found != nullptr;
        });
        return found;
    }
    // The one message box of the program, its text, closed with Return.
    std::string TakeMessage(const std::string& caption) {
        const HWND box = WaitForBox(caption);
        if (!box) return "<no message box " + caption + ">";
        const std::string text = MessageBoxText(box);
        SendRealInput("key Return");
        Gone(box);
        return text;
    }

    TTempDir dir_;
    std::string log_;
    std::unique_ptr<TProgramRun> run_;
    HWND main_ = nullptr;
};

TEST_F(ActionsByHandTest, ReportPictureAndBadBlocksAreZelkstatsBytes) {
    SendRealInput("key ctrl+s");
    SaveAs("Сохранить отчёт", dir_.File("viewer.html"));
    ASSERT_TRUE(WaitUntil([&] { return FileExists(dir_.File("viewer.html")); }, 20000));
    ASSERT_EQ(RunZelkstat("report \"" + log_ + "\" -o \"" + dir_.File("zelkstat.html") + "\""), 0u);
    EXPECT_EQ(ReadWholeFile(dir_.File("viewer.html")), ReadWholeFile(dir_.File("zelkstat.html")));

    FileMenuItem(2);
    SaveAs("Сохранить картинку", dir_.File("viewer.png"));
    ASSERT_TRUE(WaitUntil([&] { return FileExists(dir_.File("viewer.png")); }, 20000));
    ASSERT_EQ(RunZelkstat("map \"" + log_ + "\" -o \"" + dir_.File("zelkstat.png") + "\""), 0u);
    EXPECT_EQ(ReadWholeFile(dir_.File("viewer.png")), ReadWholeFile(dir_.File("zelkstat.png")));

    // The bad-block list over 50 ms with 1024-byte filesystem blocks.
    FileMenuItem(3);
    const HWND options = WaitFor("Медленные блоки");
    ASSERT_TRUE(options);
    EXPECT_EQ(DialogItemText(options, IDC_SLOW_OVER), "150") << "the fourth bound";
    SendRealInput("type '50'");  // the threshold's text is selected
    ClickAt(GetDlgItem(options, IDC_SLOW_BADBLOCKS), "click 1");
    ClickAt(GetDlgItem(options, IDC_SLOW_FS_BLOCK), "click --repeat 2 1");  // the number selected
    SendRealInput("type '1024'");
    SendRealInput("key Return");
    ASSERT_TRUE(Gone(options));
    SaveAs("Сохранить медленные блоки", dir_.File("viewer-bad.txt"));
    ASSERT_TRUE(WaitUntil([&] { return FileExists(dir_.File("viewer-bad.txt")); }, 20000));
    const std::string zelkstatList = dir_.File("zelkstat-bad.txt");
    ASSERT_EQ(RunZelkstat("slow \"" + log_ + "\" --over 50 --format badblocks --fs-block-size 1024", zelkstatList), 0u);
    const std::string list = ReadWholeFile(dir_.File("viewer-bad.txt"));
    EXPECT_GT(list.size(), 10u);
    EXPECT_EQ(list, ReadWholeFile(zelkstatList));
    Exit();
}

TEST_F(ActionsByHandTest, OverwriteIsAskedAndAFailedReplaceLeavesTheTarget) {
    const std::string target = dir_.File("old.html");
    WriteFileBytes(target, {'o', 'l', 'd'});
    SendRealInput("key ctrl+s");
    SaveAs("Сохранить отчёт", target);
    // The system's question; "no" leaves the file and returns to the dialog.
    HWND question = WaitForBox("Сохранить отчёт");
    ASSERT_TRUE(question && GetDlgItem(question, IDNO));
    ClickAt(GetDlgItem(question, IDNO), "click 1");
    ASSERT_TRUE(Gone(question));
    SendRealInput("key Escape");  // the save dialog cancelled
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(main_) != FALSE; }));
    EXPECT_EQ(ReadWholeFile(target), "old");

    SendRealInput("key ctrl+s");
    SaveAs("Сохранить отчёт", target);
    question = WaitForBox("Сохранить отчёт");
    ASSERT_TRUE(question && GetDlgItem(question, IDYES));
    ClickAt(GetDlgItem(question, IDYES), "click 1");  // replaced
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(target).size() > 1000; }, 20000));
    EXPECT_NE(ReadWholeFile(target).find("<html"), std::string::npos);

    // A target that cannot be replaced, held open by another program (Wine's
    // Z: drive shows no folder that root may not write to): the message names
    // the file and gives the system's text, the target keeps its bytes and
    // no temporary file stays beside it.
    const std::string held = dir_.File("held.html");
    WriteFileBytes(held, {'h', 'e', 'l', 'd'});
    const HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    SendRealInput("key ctrl+s");
    SaveAs("Сохранить отчёт", held);
    question = WaitForBox("Сохранить отчёт");
    ASSERT_TRUE(question && GetDlgItem(question, IDYES));
    ClickAt(GetDlgItem(question, IDYES), "click 1");
    const std::string message = TakeMessage("Ошибка");
    CloseHandle(holder);
    EXPECT_EQ(message.rfind("Не удалось записать файл \"" + held + "\":\n", 0), 0u) << message;
    EXPECT_GT(message.size(), held.size() + 30) << "the system's text follows: " << message;
    EXPECT_EQ(ReadWholeFile(held), "held");
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(dir_.File("*.tmp").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "left behind: " << found.cFileName;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    EXPECT_EQ(Text(IDC_TOTAL), std::to_string(SampleRecords)) << "the log is still shown";
    Exit();
}

TEST_F(ActionsByHandTest, GoToLbaTakesTheTableOfInputs) {
    const int64_t step = SampleLba(1) - SampleLba(0);
    const int64_t last = SampleLba(SampleRecords - 1);
    const struct {
        std::string Input;
        int64_t Index;  // the block selected, -1: a message
    } cases[] = {
        {std::to_string(SampleLba(1234)), 1234},
        {std::to_string(SampleLba(1234) + step / 2), 1234},  // between two blocks
        {"0", 0},                                            // below the first
        {std::to_string(last + step - 1), SampleRecords - 1},
        {std::to_string(last + step), -1},  // past the end
        {"0x" + Hex(SampleLba(777)), 777},
        {"0X" + Hex(SampleLba(778)), 778},
        {Grouped(SampleLba(15000)), 15000},  // "3 840 063"
        {"12ab", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        SendRealInput("key ctrl+g");
        const HWND dialog = WaitFor("Перейти к LBA");
        ASSERT_TRUE(dialog) << c.Input;
        if (c.Input.empty())
            SendRealInput("key BackSpace");
        else
            SendRealInput("type '" + c.Input + "'");
        SendRealInput("key Return");
        if (c.Index >= 0) {
            EXPECT_TRUE(Gone(dialog)) << c.Input;
            EXPECT_TRUE(WaitUntil([&] { return Text(IDC_SELECTED_LBA) == std::to_string(SampleLba(c.Index)); }))
                << c.Input << ": " << Text(IDC_SELECTED_LBA);
            continue;
        }
        const HWND box = WaitForBox("Перейти к LBA", dialog);
        EXPECT_TRUE(box) << c.Input << ": no message";
        SendRealInput("key Return");  // the message closed: the edit's text is selected again
        SendRealInput("type '" + std::to_string(SampleLba(5)) + "'");
        SendRealInput("key Return");
        EXPECT_TRUE(Gone(dialog)) << c.Input;
        EXPECT_TRUE(WaitUntil([&] { return Text(IDC_SELECTED_LBA) == std::to_string(SampleLba(5)); }))
            << c.Input << ": typing replaced the text: " << Text(IDC_SELECTED_LBA);
    }
    Exit();
}

TEST_F(ActionsByHandTest, CtrlCPutsTheSelectedBlockOnTheClipboard) {
    const std::string selected = Text(IDC_SELECTED_LBA);
    SendRealInput("key ctrl+c");
    std::wstring text;
    ASSERT_TRUE(WaitUntil([&] {
        if (!OpenClipboard(nullptr)) return false;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            text = static_cast<const wchar_t*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
        return text.rfind(L"LBA ", 0) == 0;
    }));
    std::wstring expected = L"LBA ";
    for (char c : selected) expected += wchar_t(c);
    expected += L", ";
    for (char c : Text(IDC_SELECTED_TIME)) expected += wchar_t(c);
    EXPECT_EQ(text, expected + L" мс");
    Exit();
}

// A log with unreadable blocks: the one Go to LBA selects reads "ошибка
// чтения" in "Выбран:" and on the clipboard; the block after it its time.
TEST_F(ActionsByHandTest, AnUnreadableBlockShowsTheReadErrorInsteadOfATime) {
    Exit();
    SampleLogOptions options;
    options.RecordCount = SampleRecords;
    options.Unreadable = 4;  // records 2500, 7500, 12500 and 17500
    const std::string log = dir_.File("unreadable.bin");
    ASSERT_TRUE(WriteSampleLog(log, options));
    Start(log);
    auto widened = [](const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); };
    const struct {
        int64_t Index;
        std::wstring Time, Copied;
    } cases[] = {
        {7500, L"ошибка чтения", L"LBA " + widened(std::to_string(SampleLba(7500))) + L", ошибка чтения"},
        {7501, widened(MillisecondsText(SampleTime(1, 7501), ",")),
         L"LBA " + widened(std::to_string(SampleLba(7501))) + L", " +
             widened(MillisecondsText(SampleTime(1, 7501), ",")) + L" мс"},
    };
    for (const auto& c : cases) {
        SendRealInput("key ctrl+g");
        const HWND dialog = WaitFor("Перейти к LBA");
        ASSERT_TRUE(dialog) << c.Index;
        SendRealInput("type '" + std::to_string(SampleLba(c.Index)) + "'");
        SendRealInput("key Return");
        EXPECT_TRUE(Gone(dialog)) << c.Index;
        ASSERT_TRUE(WaitUntil([&] { return Text(IDC_SELECTED_LBA) == std::to_string(SampleLba(c.Index)); }))
            << c.Index << ": " << Text(IDC_SELECTED_LBA);
        wchar_t time[64] = {};
        GetWindowTextW(GetDlgItem(main_, IDC_SELECTED_TIME), time, 64);
        EXPECT_EQ(std::wstring(time), c.Time) << c.Index;

        SendRealInput("key ctrl+c");
        std::wstring copied;
        WaitUntil([&] {
            if (!OpenClipboard(nullptr)) return false;
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                copied = static_cast<const wchar_t*>(GlobalLock(data));
                GlobalUnlock(data);
            }
            CloseClipboard();
            return copied == c.Copied;
        });
        EXPECT_EQ(copied, c.Copied) << c.Index;
    }
    Exit();
}

TEST_F(ActionsByHandTest, RecentLogsSurviveARestartAndADeletedOneLeaves) {
    Exit();
    const std::string second = MakeLog("second.bin");
    Start(second);
    Exit();
    EXPECT_EQ(RecentValue("1"), second);
    EXPECT_EQ(RecentValue("2"), log_);
    EXPECT_EQ(RecentValue("3"), "<none>");
    EXPECT_EQ(ReadConfigValues().size(), 13u) << "the program's key keeps its own values only";

    Start(second);
    ASSERT_TRUE(DeleteFileA(log_.c_str()));
    FileMenuItem(8);  // Открыть, three saves, the comparison, the disk scan's two, "1 second.bin", "2 disk.bin"
    const std::string message = TakeMessage("Ошибка");
    EXPECT_NE(message.find(log_), std::string::npos) << message;
    EXPECT_EQ(WindowText(main_), "second.bin - " + std::string(ProgramTitle)) << "the open log stays";
    Exit();
    EXPECT_EQ(RecentValue("1"), second);
    EXPECT_EQ(RecentValue("2"), "<none>");
}

// zelkstat.exe's zones of log (--format csv), each row's fields after the header.
std::vector<std::vector<std::string>> ZelkstatZones(const std::string& log, const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    if (RunZelkstat("zones \"" + log + "\" --format csv", csv) != 0) return rows;
    std::istringstream lines(ReadWholeFile(csv));
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        rows.emplace_back();
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) rows.back().push_back(field);
        if (line.back() == ',') rows.back().push_back("");
    }
    return rows;
}

// The pane's line of a zone as zelkstat.exe gives it (first, last, records,
// unreadable, median, p99, max), times with the user's decimal separator.
std::wstring PaneLineOf(const std::vector<std::string>& row) {
    char separator[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator);
    const auto wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    const auto ms = [&](std::string time) {
        time.replace(time.find('.'), 1, separator);
        return wide(time) + L" мс";
    };
    std::wstring line = L"LBA " + wide(row[0]) + L"\u2013" + wide(row[1]) + L": ";
    if (row[4].empty()) return line + L"нечитаемых " + wide(row[3]) + L" из " + wide(row[2]) + L", времени нет";
    line += L"медиана " + ms(row[4]) + L", 99% " + ms(row[5]) + L", макс. " + ms(row[6]);
    return row[3] == "0" ? line : line + L", нечитаемых " + wide(row[3]);
}

// The row of the zone whose first LBA a line of the pane names, or null.
const std::vector<std::string>* ZoneNamedBy(const std::wstring& line,
                                            const std::vector<std::vector<std::string>>& zones) {
    const size_t dash = line.find(L'\u2013');
    if (line.rfind(L"LBA ", 0) != 0 || dash == std::wstring::npos) return nullptr;
    const std::string first(line.begin() + 4, line.begin() + long(dash));
    for (const std::vector<std::string>& row : zones)
        if (row[0] == first) return &row;
    return nullptr;
}

TEST_F(ActionsByHandTest, TheLatencyPaneNamesZelkstatsZoneUnderThePointerAndItsMenuChoiceStays) {
    Exit();
    // A rescan: from 35 % to 45 % of the log 60 ms slower, with unreadable blocks spread along it.
    const std::string band = dir_.File("band.bin");
    SampleLogOptions options;
    options.RecordCount = SampleRecords;
    options.Rescan = true;
    options.Unreadable = 300;
    ASSERT_TRUE(WriteSampleLog(band, options));
    Start(band);
    const HWND pane = GetDlgItem(main_, IDC_LATENCY_GRAPH);
    ASSERT_TRUE(IsWindowVisible(pane)) << "shown at the first start";
    ASSERT_TRUE(WaitUntil([&] { return WideWindowText(pane).rfind(L"Зон: 200", 0) == 0; }, 60000));
    const std::vector<std::vector<std::string>> zones = ZelkstatZones(band, dir_.File("zones.csv"));
    ASSERT_EQ(zones.size(), 200u);

    RECT client = {};
    GetClientRect(pane, &client);
    int unreadableNamed = 0;
    for (int percent : {8, 40, 41, 55, 90}) {
        SCOPED_TRACE(percent);
        const POINT p = ScreenPoint(pane, client.right * percent / 100, client.bottom / 2);
        SendRealInput("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
        // The pane names a zone, and with zelkstat's figures for it, once the move has arrived.
        std::wstring line;
        const std::vector<std::string>* named = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            line = WideWindowText(pane);
            named = ZoneNamedBy(line, zones);
            return named && line == PaneLineOf(*named);
        })) << line;
        if (!named) continue;
        unreadableNamed += (*named)[3] != "0";
        if (percent == 40) {
            EXPECT_GE(std::stod((*named)[4]), 60.0) << "the band's zone";
        }
    }
    EXPECT_GT(unreadableNamed, 0) << "some named zone had unreadable blocks";

    const int mapTop = ScreenPoint(GetDlgItem(main_, IDC_BLOCK_VIEW), 0, 0).y;
    RECT shownMap = {};
    GetClientRect(GetDlgItem(main_, IDC_BLOCK_VIEW), &shownMap);
    MenuItem(1, 5);  // Просмотр: the zooms, the search, Go to LBA, the strip style, then the pane
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(pane); })) << "the menu hides the pane";
    RECT tallMap = {};
    GetClientRect(GetDlgItem(main_, IDC_BLOCK_VIEW), &tallMap);
    EXPECT_GT(tallMap.bottom, shownMap.bottom) << "the map takes its room";
    EXPECT_EQ(ScreenPoint(GetDlgItem(main_, IDC_BLOCK_VIEW), 0, 0).y, mapTop) << "from the same top";
    Exit();

    Start(band);
    const HWND again = GetDlgItem(main_, IDC_LATENCY_GRAPH);
    EXPECT_FALSE(IsWindowVisible(again)) << "hidden after a restart";
    RECT restartedMap = {};
    GetClientRect(GetDlgItem(main_, IDC_BLOCK_VIEW), &restartedMap);
    EXPECT_EQ(restartedMap.bottom, tallMap.bottom);
    MenuItem(1, 5);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(again); })) << "the menu shows it again";
    Exit();
}

}  // namespace
