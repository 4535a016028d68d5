/*
 * Asks for a disk, a block size, a sector range and a log path, and checks them before the dialog
 * may close. AskScanRequest puts a TScanChoice on its stack; WM_INITDIALOG stores its address in
 * DWLP_USER, where the other handlers find it. Choosing a disk proposes a log path for it while
 * the field still holds the last proposal. OnOk reads the fields in a fixed order, and the first
 * one refused gets a message and the focus while the dialog stays open.
 */
#include "scan_dialog.h"

#include <shlobj.h>

#include "code_page_text.h"
#include "error_box.h"
#include "open_log_dialog.h"
#include "resource_ids.h"
#include "sys_error.h"
#include "window_record.h"

namespace {

// The dialog's parameter and record: what it offers, and what it fills.
struct TScanChoice {
    // This and the next two refer to the caller's objects, which have to outlive the modal dialog.
    const std::vector<TDiskInfo>& Disks;
    const std::wstring& DecimalSeparator;
    TScanRequest& Request;
    std::wstring Proposed;  // the log's path last proposed; a path typed over it stays
};

const wchar_t* const Title = L"Проверка диска";

TScanChoice& ChoiceOf(HWND dialog) { return *reinterpret_cast<TScanChoice*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

std::wstring ItemText(HWND dialog, int id) {
    const HWND item = GetDlgItem(dialog, id);
    // Room for the text and its null; the count that GetWindowTextW returns then trims the string
    // to what was copied.
    std::wstring text(size_t(GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(item, &text[0], int(text.size()))));
    return text;
}

std::wstring Wide(const std::string& utf8) { return WideFrom(utf8, CP_UTF8); }

std::wstring DocumentsFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder))) return folder;
    return L".";
}

std::tm LocalTimeNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::tm when = {};
    // std::tm counts years from 1900 and months from 0: March 2024 goes in as 124 and 2. The
    // weekday and the day of the year are not filled in and stay 0.
    when.tm_year = now.wYear - 1900;
    when.tm_mon = now.wMonth - 1;
    when.tm_mday = now.wDay;
    when.tm_hour = now.wHour;
    when.tm_min = now.wMinute;
    when.tm_sec = now.wSecond;
    return when;
}

// \\.\PhysicalDrive1 → PhysicalDrive1, \\.\E: → E: what names a disk the system says nothing of.
std::wstring ShortDeviceName(const std::wstring& path) {
    // A search from the end limited to position 0 can match only at the very start, so this is a
    // prefix test; the prefix is four characters long.
    std::wstring name = path.rfind(L"\\\\.\\", 0) == 0 ? path.substr(4) : path;
    if (!name.empty() && name.back() == L':') name.pop_back();
    return name;
}

std::wstring ProposedLogPath(const TDiskInfo& disk) {
    // The folder need not exist yet: ReadLog creates it when OK is pressed.
    return DocumentsFolder() + L"\\ZELK\\" +
           ProposedScanLogName(Wide(disk.Model), Wide(disk.Serial), ShortDeviceName(Wide(disk.Path)), LocalTimeNow());
}

// LB_ERR, which is -1, when nothing is selected: test for a negative value before using it as an
// index into Disks.
int SelectedDisk(HWND dialog) { return int(SendDlgItemMessageW(dialog, IDC_SCAN_DISKS, LB_GETCURSEL, 0, 0)); }

// A new disk gets its own log's name, unless the user has typed another path.
void ProposeLog(HWND dialog) {
    TScanChoice& choice = ChoiceOf(dialog);
    const int selected = SelectedDisk(dialog);
    // Proposed starts empty, so an empty field takes the first proposal. After that, a field the
    // user has emptied no longer matches and is left alone.
    if (selected < 0 || ItemText(dialog, IDC_SCAN_LOG) != choice.Proposed) return;
    choice.Proposed = ProposedLogPath(choice.Disks[size_t(selected)]);
    SetDlgItemTextW(dialog, IDC_SCAN_LOG, choice.Proposed.c_str());
}

void FillDiskList(HWND dialog, const TScanChoice& choice) {
    const HWND list = GetDlgItem(dialog, IDC_SCAN_DISKS);
    const INT stops[] = {76, 226};  // dialog units: the path, the model and serial, the size
    SendMessageW(list, LB_SETTABSTOPS, 2, LPARAM(stops));
    int offered = -1;
    for (size_t i = 0; i < choice.Disks.size(); ++i) {
        const TDiskInfo& disk = choice.Disks[i];
        const std::wstring line =
            DiskChoiceText(Wide(disk.Path), Wide(disk.Model), Wide(disk.Serial),
                           DiskSizeText(disk.SizeBytes, choice.DecimalSeparator), disk.HoldsSystem);
        // Row i has to stand for Disks[i], because the selection is used as an index: the list box
        // must not sort its lines.
        SendMessageW(list, LB_ADDSTRING, 0, LPARAM(line.c_str()));
        // Preselects the first disk without the system: for a system disk followed by two others
        // it is index 1.
        if (offered < 0 && !disk.HoldsSystem) offered = int(i);
    }
    // If every disk holds the system, or there are none, offered is still -1, which clears the
    // selection, and OK then asks for a disk.
    SendMessageW(list, LB_SETCURSEL, WPARAM(offered), 0);
}

void OnInitDialog(HWND dialog, TScanChoice& choice) {
    // Has to come before ProposeLog, which gets the choice back through DWLP_USER.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&choice));
    FillDiskList(dialog, choice);
    SetDlgItemTextW(dialog, IDC_SCAN_BLOCK, std::to_wstring(choice.Request.BlockSectors).c_str());
    SendDlgItemMessageW(dialog, IDC_SCAN_LOG, EM_LIMITTEXT, 32000, 0);
    ProposeLog(dialog);
}

// The message, then the focus back where the input is wrong.
bool Refuse(HWND dialog, int id, const std::wstring& message) {
    ShowMessageBox(dialog, message, Title, RefusalBoxStyle);
    const HWND item = GetDlgItem(dialog, id);
    SetFocus(item);
    SendMessageW(item, EM_SETSEL, 0, -1);
    // The result is always false, so that a check can show its message and fail in one return
    // statement.
    return false;
}

bool ReadRangeEnd(HWND dialog, int id, std::optional<uint64_t>& lba) {
    if (ParseScanRangeEnd(NarrowFrom(ItemText(dialog, id), CP_ACP), lba)) return true;
    return Refuse(dialog, id,
                  L"«" + ItemText(dialog, id) +
                      L"» — не номер сектора. Введите десятичное число (цифры можно разделять пробелами), "
                      L"шестнадцатеричное с 0x или оставьте поле пустым.");
}

// Reading only, but for hours, and the system slows meanwhile: asked first.
bool SystemDiskAccepted(HWND dialog, const TDiskInfo& disk) {
    if (!disk.HoldsSystem) return true;
    const std::wstring question = L"На диске " + Wide(disk.Path) +
                                  L" стоит Windows. Проверка его только читает, но всё это время система будет "
                                  L"работать медленнее. Проверить системный диск?";
    // The default button is No, so a stray Enter does not accept the system disk.
    return ShowMessageBox(dialog, question, Title, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool ReadLog(HWND dialog, std::wstring& log) {
    log = ItemText(dialog, IDC_SCAN_LOG);
    if (log.empty()) return Refuse(dialog, IDC_SCAN_LOG, L"Укажите файл, в который записать лог проверки.");
    // Attributes are found for a folder as well as for a file, so any name already taken is
    // refused.
    if (GetFileAttributesW(log.c_str()) != INVALID_FILE_ATTRIBUTES)
        return Refuse(dialog, IDC_SCAN_LOG,
                      L"Файл «" + log + L"» уже есть. Лог новой проверки пишется в новый файл: укажите другой.");
    const size_t slash = log.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return true;
    // For C:\logs\a.bin this is C:\logs; a bare file name has no folder to create and has already
    // been accepted above.
    const std::wstring folder = log.substr(0, slash);
    const int made = SHCreateDirectoryExW(dialog, folder.c_str(), nullptr);
    // A folder that was there before serves as well as a new one; any other code goes into the
    // message as a system error.
    if (made == ERROR_SUCCESS || made == ERROR_ALREADY_EXISTS || made == ERROR_FILE_EXISTS) return true;
    return Refuse(dialog, IDC_SCAN_LOG, L"Не удалось создать папку «" + folder + L"»\n" + SysErrorWide(DWORD(made)));
}

bool ReadRequest(HWND dialog, TScanRequest& request) {
    const TScanChoice& choice = ChoiceOf(dialog);
    const int selected = SelectedDisk(dialog);
    if (selected < 0) return Refuse(dialog, IDC_SCAN_DISKS, L"Выберите диск, который проверить.");
    const TDiskInfo& disk = choice.Disks[size_t(selected)];
    if (!ParseScanBlockSectors(NarrowFrom(ItemText(dialog, IDC_SCAN_BLOCK), CP_ACP), request.BlockSectors))
        return Refuse(dialog, IDC_SCAN_BLOCK,
                      L"Блок — целое число секторов от 1 до " + std::to_wstring(MaxScanBlockSectors) + L".");
    // Stops at the first end that is refused, so the user gets one message at a time.
    if (!ReadRangeEnd(dialog, IDC_SCAN_FROM, request.From) || !ReadRangeEnd(dialog, IDC_SCAN_TO, request.To))
        return false;
    // The last argument is the disk's size in its own logical sectors: 1048576 bytes in sectors of
    // 512 make 2048. LogicalSector must not be 0 here.
    const std::wstring problem = ScanRangeProblem(request.From, request.To, disk.SizeBytes / disk.LogicalSector);
    // The focus goes to the range's end if one was given, otherwise to its start.
    if (!problem.empty()) return Refuse(dialog, request.To ? IDC_SCAN_TO : IDC_SCAN_FROM, problem);
    if (!SystemDiskAccepted(dialog, disk)) return false;
    request.Device = Wide(disk.Path);
    // Kept for last because it may create the log's folder: a refusal by an earlier check leaves
    // nothing behind on the disk.
    return ReadLog(dialog, request.Log);
}

void OnOk(HWND dialog) {
    // Filled apart from the caller's request, which is replaced only when all fields have passed;
    // a refusal halfway leaves it unchanged.
    TScanRequest request;
    if (!ReadRequest(dialog, request)) return;
    ChoiceOf(dialog).Request = request;
    EndDialog(dialog, IDOK);
}

void OnBrowse(HWND dialog) {
    std::vector<wchar_t> buffer(FileNameBufferSize, L'\0');
    const std::wstring now = ItemText(dialog, IDC_SCAN_LOG);
    // copy writes no null of its own: the limit leaves the end of the zero-filled buffer
    // untouched, and that ends the text.
    now.copy(buffer.data(), FileNameBufferSize - 2);
    OPENFILENAMEW record = OpenLogDialogRecord(dialog, buffer.data());
    record.lpstrTitle = L"Лог проверки";
    record.lpstrInitialDir = nullptr;
    // A new file: an existing one is refused at OK, never replaced.
    record.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING | OFN_DONTADDTORECENT | OFN_NOCHANGEDIR;
    // Only fills the field; the checks wait for OK. A path picked here differs from the proposal
    // as a typed one does, so choosing another disk then keeps it.
    if (GetSaveFileNameW(&record)) SetDlgItemTextW(dialog, IDC_SCAN_LOG, buffer.data());
}

INT_PTR HandleScanMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // TRUE lets the dialog manager give the focus to the first control that takes it.
        case WM_INITDIALOG: OnInitDialog(dialog, *reinterpret_cast<TScanChoice*>(lParam)); return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_SCAN_DISKS && HIWORD(wParam) == LBN_SELCHANGE) ProposeLog(dialog);
            if (LOWORD(wParam) == IDC_SCAN_BROWSE) OnBrowse(dialog);
            return OnOkOrCancel(dialog, wParam, OnOk);
    }
    return FALSE;
}

}  // namespace

bool AskScanRequest(HWND owner, const std::vector<TDiskInfo>& disks, const std::wstring& decimalSeparator,
                    TScanRequest& request) {
    TScanChoice choice{disks, decimalSeparator, request, {}};
    return ShowModalDialog<HandleScanMessage>(owner, IDD_SCAN, &choice) == IDOK;
}
