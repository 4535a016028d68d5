/*
 * Asks for an LBA in a modal dialog and turns it into a block index. AskBlockByLba keeps a
 * TLbaSearch on its stack and passes its address to the dialog, where WM_INITDIALOG stores it in
 * DWLP_USER for the OK handler. OnOk parses the text and looks the block up, then either refuses
 * and leaves the dialog open, or records the result and closes it.
 */
#include "goto_lba_dialog.h"

#include <string>

#include "code_page_text.h"
#include "error_box.h"
#include "lba_input.h"
#include "resource_ids.h"
#include "window_record.h"

namespace {

// The search the dialog is open for, and what it found.
struct TLbaSearch {
    const TScanRecord* Records;
    int32_t Count;
    int64_t BlockSectors;
    // A reference to the caller's string, so a find writes there directly; a refusal or Cancel
    // leaves it as it was.
    std::string& LastInput;
    int32_t Found = -1;
};

// To be called only after OnInitDialog has stored the pointer: until then DWLP_USER holds zero.
TLbaSearch& SearchOf(HWND dialog) { return *reinterpret_cast<TLbaSearch*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

std::string EditText(HWND edit) {
    // One more than the length, for the null that GetWindowTextA writes; the resize then cuts the
    // text to the count really copied.
    std::string text(size_t(GetWindowTextLengthA(edit)) + 1, '\0');
    text.resize(size_t(GetWindowTextA(edit, &text[0], int(text.size()))));
    return text;
}

void OnInitDialog(HWND dialog, TLbaSearch& search) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&search));
    const HWND edit = GetDlgItem(dialog, IDC_GOTO_LBA_EDIT);
    SendMessageA(edit, EM_LIMITTEXT, 64, 0);
    SetWindowTextA(edit, search.LastInput.c_str());
    // Selects the whole text, so that typing replaces the earlier input.
    SendMessageA(edit, EM_SETSEL, 0, -1);
}

void Refuse(HWND dialog, const std::string& message) {
    ShowMessageBox(dialog, WideFromProgramText(message), L"Перейти к LBA", RefusalBoxStyle);
    const HWND edit = GetDlgItem(dialog, IDC_GOTO_LBA_EDIT);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
}

void OnOk(HWND dialog) {
    TLbaSearch& search = SearchOf(dialog);
    const std::string text = EditText(GetDlgItem(dialog, IDC_GOTO_LBA_EDIT));
    int64_t lba = 0;
    if (!ParseLbaInput(text, lba))
        return Refuse(dialog, "«" + text +
                                  "» — не номер LBA. Введите десятичное число (цифры можно "
                                  "разделять пробелами) или шестнадцатеричное с 0x.");
    const int32_t found = FindBlockForLba(search.Records, search.Count, search.BlockSectors, lba);
    if (found < 0) return Refuse(dialog, "LBA " + std::to_string(lba) + " лежит за концом последнего блока лога.");
    // Reached only after both checks, so a refused text is never kept for the next time.
    search.LastInput = text;
    search.Found = found;
    EndDialog(dialog, IDOK);
}

INT_PTR HandleGotoLbaMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // FALSE: the focus is already in the edit, its text selected.
        case WM_INITDIALOG:
            OnInitDialog(dialog, *reinterpret_cast<TLbaSearch*>(lParam));
            SetFocus(GetDlgItem(dialog, IDC_GOTO_LBA_EDIT));
            return FALSE;
        case WM_COMMAND: return OnOkOrCancel(dialog, wParam, OnOk);
    }
    return FALSE;
}

}  // namespace

int32_t AskBlockByLba(HWND owner, const TScanRecord* records, int32_t count, int64_t blockSectors,
                      std::string& lastInput) {
    TLbaSearch search{records, count, blockSectors, lastInput};
    return ShowModalDialog<HandleGotoLbaMessage>(owner, IDD_GOTO_LBA, &search) == IDOK ? search.Found : -1;
}
