/*
 * Copies a block's text to the clipboard, or lets the header's edit copy its own selection when it
 * has the focus.
 */
#include "block_clipboard.h"

#include <cstring>
#include <string>

#include "code_page_text.h"
#include "main_window.h"
#include "save_names.h"
#include "scan_log.h"
#include "user_locale.h"

namespace {

void PutOnClipboard(HWND owner, const std::wstring& text) {
    // One wide character more for the closing zero that CF_UNICODETEXT needs: 10 characters take
    // 22 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return;
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return;
    }
    // Drops the old contents and makes owner the clipboard's owner, which must come before the new
    // data is set.
    EmptyClipboard();
    // The clipboard owns the memory once it takes it.
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    CloseClipboard();
}

}  // namespace

void CopyBlockCommand(HWND owner, HWND headerEdit, const TScanLog& log, int32_t index) {
    if (GetFocus() == headerEdit) {
        SendMessageW(headerEdit, WM_COPY, 0, 0);
        return;
    }
    if (index < 0) return;
    const TScanRecord& record = log.Records[index];
    PutOnClipboard(owner, BlockClipboardText(record.Lba, record.Time, WideFrom(UserDecimalSeparator(), CP_ACP)));
}
