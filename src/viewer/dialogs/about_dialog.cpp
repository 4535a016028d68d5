#include "about_dialog.h"

#include <array>

#include "palette_tint.h"
#include "program_info.h"
#include "resource_ids.h"
#include "scope_exit.h"
#include "window_record.h"

namespace {

constexpr UINT ColorTableSize = 256;

// The drive picture (bitmap 1) as a DIB section whose colour table is
// multiplied by the button-face colour in force now; the caller owns it.
HBITMAP TintBitmap() {
    // As a DIB section the bitmap keeps its own 8-bit colour table to rewrite.
    HBITMAP picture = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_DRIVE), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!picture) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return picture;
    TScopeExit deleteDc([dc] { DeleteDC(dc); });
    HGDIOBJ previous = SelectObject(dc, picture);
    TScopeExit deselect([dc, previous] { SelectObject(dc, previous); });
    std::array<RGBQUAD, ColorTableSize> table{};
    const UINT count = GetDIBColorTable(dc, 0, ColorTableSize, table.data());
    TintColorTable(reinterpret_cast<uint8_t*>(table.data()), count, GetSysColor(COLOR_BTNFACE));
    SetDIBColorTable(dc, 0, count, table.data());
    return picture;
}

// Hands the picture to its static and returns the one the static had.
HBITMAP SetPicture(HWND dialog, HBITMAP picture) {
    return reinterpret_cast<HBITMAP>(
        SendDlgItemMessageA(dialog, IDC_ABOUT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture)));
}

void FillAboutDialog(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_ABOUT_TITLE, ProgramTitle);
    SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, ProgramVersion);
    SetDlgItemTextA(dialog, IDC_ABOUT_AUTHOR, ProgramCopyright);
    // The static loaded the untinted picture from the template; it is ours to delete.
    if (HBITMAP untinted = SetPicture(dialog, TintBitmap())) DeleteObject(untinted);
}

// A static does not delete a bitmap handed to it with STM_SETIMAGE.
void DeletePicture(HWND dialog) {
    if (HBITMAP tinted = SetPicture(dialog, nullptr)) DeleteObject(tinted);
}

void OnAboutCommand(HWND dialog, WORD command) {
    if (command == IDOK || command == IDCANCEL) EndDialog(dialog, 0);
}

INT_PTR HandleAboutMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: FillAboutDialog(dialog); break;
        case WM_COMMAND: OnAboutCommand(dialog, LOWORD(wParam)); break;
        case WM_DESTROY: DeletePicture(dialog); break;
    }
    // Also for WM_INITDIALOG: the dialog manager is not asked to place the focus.
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return GuardedDialogProc<HandleAboutMessage>(window, message, wParam, lParam);
}

void ShowAboutDialog(HWND owner) {
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), owner, AboutDialogProc, 0);
}
