/*
 * Asks for the slow-block list's threshold, format and two sizes, starting from the last accepted
 * choice except for the threshold, which comes from the category bounds. OK parses the controls
 * straight into the caller's options, and a value that fails keeps the dialog open with the focus
 * on its edit. The remembered choice is replaced only after the dialog has closed with OK, so a
 * cancel leaves it as it was.
 */
#include "slow_blocks_dialog.h"

#include <string>

#include "categories.h"
#include "code_page_text.h"
#include "error_box.h"
#include "resource_ids.h"
#include "setup_rules.h"
#include "window_record.h"

namespace {

// The dialog's parameter: what it fills, and where it starts from.
struct TSlowChoice {
    TSlowListOptions& Options;
    const TSlowListOptions& Last;  // the threshold always starts at the bound
    int64_t Bound;
};

// Pairs each radio button with its format, and is read both ways: to check the button at the start
// and to find the format at OK.
const struct {
    int Id;
    TSlowFormat Format;
} FormatButtons[] = {
    {IDC_SLOW_TEXT, TSlowFormat::Text}, {IDC_SLOW_CSV, TSlowFormat::Csv}, {IDC_SLOW_BADBLOCKS, TSlowFormat::BadBlocks}};

std::string ItemText(HWND dialog, int id) {
    // Longer text is cut to 63 characters and the NUL; an empty edit gives an empty string.
    char text[64] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void OnInitDialog(HWND dialog, const TSlowChoice& choice) {
    // Only the options are needed after this point, so their address is kept rather than the whole
    // parameter's.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&choice.Options));
    SetDlgItemTextA(dialog, IDC_SLOW_OVER, BoundEditText(choice.Bound).c_str());
    for (const auto& button : FormatButtons)
        CheckDlgButton(dialog, button.Id, button.Format == choice.Last.Format ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(dialog, IDC_SLOW_FS_BLOCK, std::to_string(choice.Last.FsBlockSize).c_str());
    SetDlgItemTextA(dialog, IDC_SLOW_SECTOR, std::to_string(choice.Last.SectorSize).c_str());
}

// The message, then the focus back in the edit with its text selected.
bool Refuse(HWND dialog, int id, const char* message) {
    ShowMessageBox(dialog, WideFromProgramText(message), L"Медленные блоки", RefusalBoxStyle);
    const HWND edit = GetDlgItem(dialog, id);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // Constant, so that ReadChoice can return the refusal directly as its own result.
    return false;
}

// Stops at the first wrong value, in the order threshold, file system block, sector. Fields parsed
// before it have already been written to options.
bool ReadChoice(HWND dialog, TSlowListOptions& options) {
    if (!ParseBoundMilliseconds(ItemText(dialog, IDC_SLOW_OVER), options.Over))
        return Refuse(dialog, IDC_SLOW_OVER, "Порог должен быть целым числом миллисекунд.");
    // With no button checked, the format stays the one copied from the last choice.
    for (const auto& button : FormatButtons)
        if (IsDlgButtonChecked(dialog, button.Id) == BST_CHECKED) options.Format = button.Format;
    if (!ParseBlockSizeText(ItemText(dialog, IDC_SLOW_FS_BLOCK), options.FsBlockSize))
        return Refuse(dialog, IDC_SLOW_FS_BLOCK,
                      "Размер блока файловой системы должен быть степенью двойки от 256 до 65536.");
    if (!ParseBlockSizeText(ItemText(dialog, IDC_SLOW_SECTOR), options.SectorSize))
        return Refuse(dialog, IDC_SLOW_SECTOR, "Размер сектора должен быть степенью двойки от 256 до 65536.");
    return true;
}

void OnOk(HWND dialog) {
    TSlowListOptions& options = *reinterpret_cast<TSlowListOptions*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Returning without EndDialog keeps the dialog open after a refusal.
    if (!ReadChoice(dialog, options)) return;
    EndDialog(dialog, IDOK);
}

INT_PTR HandleSlowBlocksMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: OnInitDialog(dialog, *reinterpret_cast<const TSlowChoice*>(lParam)); return TRUE;
        case WM_COMMAND: return OnOkOrCancel(dialog, wParam, OnOk);
    }
    return FALSE;
}

}  // namespace

bool AskSlowListOptions(HWND owner, const TCategoryBounds& bounds, TSlowListOptions& lastChoice,
                        TSlowListOptions& options) {
    // Copied first so that options starts with valid values; the dialog then overwrites them field
    // by field.
    options = lastChoice;
    TSlowChoice choice{options, lastChoice, bounds[3]};
    if (ShowModalDialog<HandleSlowBlocksMessage>(owner, IDD_SLOW_BLOCKS, &choice) != IDOK) return false;
    // Reached on OK alone, after the whole choice has parsed, so a half-read one never becomes the
    // next starting point.
    lastChoice = options;
    return true;
}
