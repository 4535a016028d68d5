/*
 * Edits a copy of the viewer's settings in a modal dialog and hands the copy back only when the
 * user accepts it. The record lives in ShowSetupDialog's frame while the dialog runs, and the
 * message handlers reach it through the window's DWLP_USER slot. Until OK the controls alone hold
 * what the user has entered: opening and reset write to them, and CheckAndAccept reads them back,
 * checks them and only then changes the copy. The colour chooser's memory is the exception, as it
 * belongs to the caller and changes at once.
 */
#include "settings_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "block_size.h"
#include "categories.h"
#include "code_page_text.h"
#include "error_box.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "setup_rules.h"
#include "sys_error.h"
#include "window_record.h"

namespace {

// The open dialog's record, handed in by DialogBoxParam and kept in DWLP_USER.
struct TSetupDialog {
    TSetupDialog(const TViewerSettings& current, TColorChooserMemory& chooser) : Edited(current), Chooser(chooser) {}
    TViewerSettings Edited;  // the caller's, taking the dialog's values at OK
    // A reference, so a colour picked here is remembered even when the dialog is then cancelled.
    TColorChooserMemory& Chooser;
    // Controls, taken at the initialisation.
    HWND ColorBoxes[CategoryCount] = {};
    HWND BoundEdits[EditableBounds] = {};
    HWND ScaleSpin = nullptr;
};

TSetupDialog& SetupOf(HWND dialog) { return *reinterpret_cast<TSetupDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// The extra character makes room for the terminating NUL: for "50" the buffer has 3 characters and
// the call returns 2. The reported length may exceed the text really copied, so the string is cut
// to the returned count.
std::string GetWindowTextString(HWND window) {
    std::string text(size_t(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(size_t(GetWindowTextA(window, &text[0], int(text.size()))));
    return text.substr(0, text.find('\0'));
}

// Fills the controls and leaves Edited alone, so it serves both the opening values and the reset.
void ShowSettings(const TSetupDialog& setup, int32_t blockSize, const TCategoryColors& colors,
                  const TCategoryBounds& bounds) {
    for (int i = 0; i < CategoryCount; ++i) SendMessageA(setup.ColorBoxes[i], COLORBOX_SETCOLOR, colors[i], 0);
    for (int i = 0; i < EditableBounds; ++i) SetWindowTextA(setup.BoundEdits[i], BoundEditText(bounds[i]).c_str());
    // The up-down writes the number into its buddy, the scale edit.
    SendMessageA(setup.ScaleSpin, UDM_SETPOS, 0, blockSize);
}

BOOL OnInitDialog(HWND dialog, TSetupDialog& setup) {
    // Stored before anything else, since SetupOf dereferences this pointer for the later commands.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&setup));
    // The loops rely on consecutive resource ids: box i has the id IDC_SETUP_COLOR_1 + i, and the
    // bound edits follow the same rule.
    for (int i = 0; i < CategoryCount; ++i) setup.ColorBoxes[i] = GetDlgItem(dialog, IDC_SETUP_COLOR_1 + i);
    for (int i = 0; i < EditableBounds; ++i) setup.BoundEdits[i] = GetDlgItem(dialog, IDC_SETUP_BOUND_1 + i);
    setup.ScaleSpin = GetDlgItem(dialog, IDC_SETUP_SPIN);
    // The range goes in before the position, because an up-down control moves a position outside
    // its range to the nearest limit.
    SendMessageA(setup.ScaleSpin, UDM_SETRANGE32, MinBlockSize, MaxBlockSize);
    const TViewerSettings& edited = setup.Edited;
    ShowSettings(setup, edited.BlockSize, edited.Scheme.Colors, edited.Scheme.Bounds);
    return TRUE;  // the focus goes to the first tab stop, the scale edit
}

void ChooseColorFor(HWND dialog, HWND box) {
    TColorChooserMemory& memory = SetupOf(dialog).Chooser;
    CHOOSECOLORA choice = {};
    choice.lStructSize = sizeof choice;  // 36 in the 32-bit build
    choice.hwndOwner = dialog;
    // The chooser opens on the colour chosen last, not on the box's own.
    choice.rgbResult = memory.LastColor;
    choice.lpCustColors = memory.CustomColors;
    choice.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
    // When the chooser is cancelled, both the box and LastColor keep their colours.
    if (!ChooseColorA(&choice)) return;
    memory.LastColor = choice.rgbResult;
    SendMessageA(box, COLORBOX_SETCOLOR, choice.rgbResult, 0);
}

void ReportWrongInput(HWND dialog, const char* message, HWND offender) {
    ShowMessageBox(dialog, WideFromProgramText(message), L"Ошибка", RefusalBoxStyle);
    SetFocus(offender);
}

// Checks scale, colours and bounds in that order; stores and saves them only
// when all three are right.
void CheckAndAccept(HWND dialog) {
    BOOL read = FALSE;
    // The flag tells a typed 0 from text that is no number, as the call returns 0 for both. Empty
    // text and a number too large for UINT also clear it.
    const UINT scale = GetDlgItemInt(dialog, IDC_SETUP_SCALE, &read, FALSE);
    if (!read || !IsValidBlockSize(int32_t(scale)))
        return ReportWrongInput(dialog, "Масштаб указан неправильно", GetDlgItem(dialog, IDC_SETUP_SCALE));

    TSetupDialog& setup = SetupOf(dialog);
    TCategoryColors colors;
    for (int i = 0; i < CategoryCount; ++i)
        colors[i] = uint32_t(SendMessageA(setup.ColorBoxes[i], COLORBOX_GETCOLOR, 0, 0));
    // A negative result means that no colour repeats; otherwise it is the index of the box that
    // gets the focus.
    const int repeated = FirstRepeatedColor(colors);
    if (repeated >= 0) return ReportWrongInput(dialog, "Два или более цвета совпадают", setup.ColorBoxes[repeated]);

    TBoundTexts texts;
    for (int i = 0; i < EditableBounds; ++i) texts[i] = GetWindowTextString(setup.BoundEdits[i]);
    TEditableBounds bounds;
    // Gives the index of the first edit it refuses, or a negative number when bounds holds the
    // parsed values.
    const int wrong = FirstWrongBound(texts, bounds);
    if (wrong >= 0)
        return ReportWrongInput(dialog, "Время проверки блока указано неправильно", setup.BoundEdits[wrong]);

    // Edited changes from here on only, after the last check, so a refusal leaves it whole and the
    // dialog open for another try.
    TViewerSettings& edited = setup.Edited;
    edited.BlockSize = int32_t(scale);
    edited.Scheme.Colors = colors;
    std::copy(bounds.begin(), bounds.end(), edited.Scheme.Bounds.begin());  // the last bound stays INT64_MAX
    // Saved before the dialog ends, so IDOK reaches ShowSetupDialog only once the save has
    // returned.
    SaveConfiguration(edited);
    EndDialog(dialog, IDOK);
}

void OnCommand(HWND dialog, int command, HWND control) {
    switch (command) {
        case IDOK: CheckAndAccept(dialog); break;
        case IDCANCEL: EndDialog(dialog, 0); break;
        // Puts the defaults into the controls only; Cancel still discards them, and OK checks and
        // saves them like typed values.
        case IDC_SETUP_RESET: ShowSettings(SetupOf(dialog), DefaultBlockSize, DefaultColors, DefaultBounds); break;
        case IDC_SETUP_COLOR_1:
        case IDC_SETUP_COLOR_2:
        case IDC_SETUP_COLOR_3:
        case IDC_SETUP_COLOR_4:
        case IDC_SETUP_COLOR_5:
        // For a control's notification, lParam carries its window, so one handler serves the six
        // boxes without looking the id up.
        case IDC_SETUP_COLOR_6: ChooseColorFor(dialog, control); break;
    }
}

INT_PTR HandleSetupMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: return OnInitDialog(dialog, *reinterpret_cast<TSetupDialog*>(lParam));
        case WM_COMMAND: OnCommand(dialog, LOWORD(wParam), reinterpret_cast<HWND>(lParam)); break;
    }
    return FALSE;
}

}  // namespace

std::optional<TViewerSettings> ShowSetupDialog(HWND owner, const TViewerSettings& current,
                                               TColorChooserMemory& chooser) {
    TSetupDialog setup(current, chooser);
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETUP), owner,
                                           GuardedDialogProc<HandleSetupMessage>, LPARAM(&setup));
    // DialogBoxParam returns -1 when the dialog could not be created, which must not pass for a
    // cancel.
    if (result == -1) RaiseError("Не удалось открыть окно \"%s\"", "Настройка", true);
    if (result != IDOK) return std::nullopt;
    return setup.Edited;
}
