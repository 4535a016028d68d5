#include "scan_command.h"

#include <shellapi.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "code_page_text.h"
#include "error_box.h"
#include "physical_disks.h"
#include "resource_ids.h"
#include "scan_dialog.h"
#include "scan_log.h"
#include "scan_record.h"
#include "sys_error.h"
#include "user_locale.h"

namespace {

// The log's size and the first bytes are looked at this often while the scan runs.
constexpr UINT WatchMilliseconds = 250;

const wchar_t* const Title = L"Проверка диска";

void CloseOwned(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

std::wstring ScannerPath() {
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring exe(path, length);
    return exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"zelkscan.exe";
}

// A name of this process's own for each run's event and message file.
std::wstring RunName() {
    return L"zelkscan-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
}

std::wstring TempFilePath(const std::wstring& name) {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return std::wstring(folder, length) + name + L".txt";
}

// zelkscan's message of this run (UTF-8), and the file goes; empty when it left none.
std::wstring TakeScannerMessage(const std::wstring& path) {
    std::string text;
    {
        std::ifstream file(path.c_str(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    DeleteFileW(path.c_str());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return WideFrom(text, CP_UTF8);
}

// The log's size and its header's length now, through a handle that lets
// the scanner write on; false while it is not there or too short to say.
bool LookAtLog(const std::wstring& path, uint64_t& size, uint32_t& headerLength) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER length = {};
    uint8_t bytes[4] = {};
    DWORD got = 0;
    const bool read = GetFileSizeEx(file, &length) && ReadFile(file, bytes, sizeof bytes, &got, nullptr) && got == 4;
    CloseHandle(file);
    size = uint64_t(length.QuadPart);
    headerLength = read ? LogHeaderLength(bytes) : 0;
    return read;
}

uint64_t LogSize(const std::wstring& path) {
    uint64_t size = 0;
    uint32_t headerLength = 0;
    LookAtLog(path, size, headerLength);
    return size;
}

// The log holds its header and, past firstRecordEnd, a whole record.
bool HoldsFirstRecord(const std::wstring& path, uint64_t firstRecordEnd) {
    uint64_t size = 0;
    uint32_t headerLength = 0;
    if (!LookAtLog(path, size, headerLength) || headerLength == 0) return false;
    return size >= std::max<uint64_t>(firstRecordEnd, uint64_t(headerLength) + sizeof(TScanRecord));
}

}  // namespace

TViewerScan::~TViewerScan() {
    CloseOwned(process_);
    CloseOwned(stopEvent_);
}

void TViewerScan::SetState(TScanState state) {
    state_ = state;
    ShowInMenu(GetMenu(window_));
}

void TViewerScan::ShowInMenu(HMENU menu) const {
    if (!menu) return;
    const TScanMenuItem item = ScanMenuItem(state_);
    ModifyMenuW(menu, CMD_SCAN_STOP, MF_BYCOMMAND | MF_STRING | (item.Enabled ? MF_ENABLED : MF_GRAYED), CMD_SCAN_STOP,
                item.Text.c_str());
    EnableMenuItem(menu, CMD_SCAN_DISK, MF_BYCOMMAND | (MayStartScan(state_) ? MF_ENABLED : MF_GRAYED));
}

void TViewerScan::ScanDiskCommand() {
    if (!MayStartScan(state_)) return;
    TScanRequest request;
    if (!AskScanRequest(window_, ListScanTargets(), WideFromProgramText(UserDecimalSeparator()), request)) return;
    request_ = request;
    Start(false);
}

void TViewerScan::StopOrContinueCommand() {
    if (state_ == TScanState::Running) {
        SetEvent(stopEvent_);
        SetState(TScanState::Stopping);
    } else if (state_ == TScanState::Stopped) {
        Start(true);
    }
}

// zelkscan on the chosen disk, elevated: reading a disk needs an
// administrator. The process's handle tells its end and its exit code.
// (Wine has no elevation: its "runas" starts the program as "open" does,
// with the handle all the same.)
void TViewerScan::Start(bool resume) {
    const std::wstring name = RunName();
    CloseOwned(stopEvent_);
    stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, (L"Local\\" + name).c_str());
    if (!stopEvent_) {
        ShowMessageBox(
            window_, L"Проверка не начата: не удалось создать событие её остановки.\n" + SysErrorWide(GetLastError()));
        return;
    }
    messageFile_ = TempFilePath(name);
    const std::wstring scanner = ScannerPath();
    const std::wstring arguments = ScanArguments(request_, resume, L"Local\\" + name, messageFile_);
    SHELLEXECUTEINFOW run = {};
    run.cbSize = sizeof run;
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    run.hwnd = window_;
    run.lpVerb = L"runas";
    run.lpFile = scanner.c_str();
    run.lpParameters = arguments.c_str();
    // Its console stays at hand, minimized: closing it stops the scan too.
    run.nShow = SW_SHOWMINNOACTIVE;
    if (!ShellExecuteExW(&run) || !run.hProcess) {
        const DWORD code = GetLastError();
        CloseOwned(stopEvent_);
        ShowMessageBox(window_, code == ERROR_CANCELLED
                                    ? std::wstring(L"Проверка не начата: запуск с правами администратора отклонён. "
                                                   L"Без них диск не прочитать.")
                                    : L"Не удалось запустить «" + scanner + L"»\n" + SysErrorWide(code));
        return;
    }
    process_ = run.hProcess;
    // A continued log has records already: the run's first is the one after them.
    firstRecordEnd_ = resume ? LogSize(request_.Log) + sizeof(TScanRecord) : 0;
    openTried_ = opened_ = false;
    SetState(TScanState::Running);
    SetTimer(window_, TIMER_SCAN_WATCH, WatchMilliseconds, nullptr);
}

bool TViewerScan::ProcessEnded() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }

void TViewerScan::Watch(const TLogWindow& window) {
    // Not under a dialog or a box of the window (this one's own among them):
    // the log is never replaced under them, and the next look comes after.
    if (!process_ || !IsWindowEnabled(window_)) return;
    if (ProcessEnded()) {
        Finish(window);
    } else if (!openTried_ && HoldsFirstRecord(request_.Log, firstRecordEnd_)) {
        // Once, at its first record: the window follows it as it grows.
        openTried_ = true;
        opened_ = window.Open(request_.Log, TWriters::Tolerated);
    }
}

// The log as the scan left it: the window that follows it has all it will
// get, else it opens it now (with write sharing, so that it may be continued).
void TViewerScan::Finish(const TLogWindow& window) {
    KillTimer(window_, TIMER_SCAN_WATCH);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process_, &code);
    CloseOwned(process_);
    CloseOwned(stopEvent_);
    const int exitCode = int(code);
    SetState(StateAfterExit(exitCode));
    const std::wstring message = ScanEndMessage(exitCode, request_.Device, TakeScannerMessage(messageFile_));
    if (opened_)
        window.WriterGone(request_.Log);
    else if (HoldsFirstRecord(request_.Log, 0))
        window.Open(request_.Log, TWriters::Admitted);
    if (message.empty()) return;
    if (exitCode == ExitScanUnreadable)
        ShowMessageBox(window_, message, Title, MB_OK | MB_ICONWARNING);
    else
        ShowMessageBox(window_, message);
}

bool TViewerScan::MayClose() {
    // A scan that has just ended is not asked about: its log is whole.
    if (state_ != TScanState::Running || ProcessEnded()) return true;
    const int answer = ShowMessageBox(window_,
                                      L"Проверка диска ещё идёт. Остановить её?\n\n"
                                      L"Да — остановить: лог останется, проверку можно будет продолжить.\n"
                                      L"Нет — оставить её идти без просмотрщика.\n"
                                      L"Отмена — не закрывать просмотрщик.",
                                      Title, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) SetEvent(stopEvent_);
    return true;
}
