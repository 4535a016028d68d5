/*
 * Builds the scripted steps with which tests operate the settings dialog, its colour chooser and
 * its error box. Each function only returns steps; the work happens later, when the step driver
 * calls them while the modal dialog runs. A step finds its window anew on each call and reports
 * false while it is absent, so the order of the steps carries the script from one window to the
 * next. Results go out through references given by the caller, which must outlive the run.
 */
#include "setup_steps.h"

#include <colordlg.h>
#include <gtest/gtest.h>

#include "exe_driver.h"
#include "resource_ids.h"

// Compared with the whole text of the error box, so they must match the program's messages
// exactly.
const char* const ScaleWrong = "Масштаб указан неправильно";
const char* const ColorsEqual = "Два или более цвета совпадают";
const char* const BoundsWrong = "Время проверки блока указано неправильно";

namespace {

// What the chooser should open on. It lasts for the whole process, so a colour confirmed past
// Choose would put it out of step.
COLORREF LastChosen = 0;

// Found by a control id, since the caption of the system's dialog depends on the language of
// Windows.
HWND ColorChooser() { return ThreadWindowWithControl(COLOR_RED); }

COLORREF ChooserColor(HWND chooser) {
    return RGB(GetDlgItemInt(chooser, COLOR_RED, nullptr, FALSE), GetDlgItemInt(chooser, COLOR_GREEN, nullptr, FALSE),
               GetDlgItemInt(chooser, COLOR_BLUE, nullptr, FALSE));
}

}  // namespace

HWND SetupDialog() { return ThreadWindowWithCaption("Настройка"); }

// done may be called many times, until it returns true.
TStep OnDialogUntil(std::string name, std::function<bool(HWND)> done) {
    return {std::move(name), [done] {
                HWND dialog = SetupDialog();
                return dialog && done(dialog);
            }};
}

TStep OnDialog(std::string name, std::function<void(HWND)> act) {
    return OnDialogUntil(std::move(name), [act](HWND dialog) {
        act(dialog);
        return true;
    });
}

TSteps Type(int id, const std::string& text) {
    return {OnDialog("type \"" + text + "\" into " + std::to_string(id),
                     [=](HWND dialog) { TypeInto(dialog, GetDlgItem(dialog, id), text); })};
}

// Sets the text directly. An edit without ES_AUTOHSCROLL takes only as many typed characters as
// fit its width, too few for very long numbers.
TSteps Put(int id, const std::string& text) {
    return {OnDialog("put \"" + text + "\" into " + std::to_string(id),
                     [=](HWND dialog) { SetDlgItemTextA(dialog, id, text.c_str()); })};
}

TSteps Press(int id) {
    return {OnDialog("press " + std::to_string(id), [=](HWND dialog) { ClickButton(GetDlgItem(dialog, id)); })};
}

TSteps Choose(int box, COLORREF color, bool confirm) {
    return {OnDialog("click colour box " + std::to_string(box),
                     [=](HWND dialog) {
                         HWND control = GetDlgItem(dialog, box);
                         // Posted, not sent: a sent click could keep this step from returning
                         // until the modal chooser closed.
                         PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
                         PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
                     }),
            {"choose a colour for box " + std::to_string(box), [=] {
                 HWND chooser = ColorChooser();
                 if (!chooser) return false;
                 EXPECT_EQ(ChooserColor(chooser), LastChosen) << "the chooser opens on the colour chosen last";
                 TypeInto(chooser, GetDlgItem(chooser, COLOR_RED), std::to_string(GetRValue(color)));
                 TypeInto(chooser, GetDlgItem(chooser, COLOR_GREEN), std::to_string(GetGValue(color)));
                 TypeInto(chooser, GetDlgItem(chooser, COLOR_BLUE), std::to_string(GetBValue(color)));
                 // A cancelled choice must not change the expectation.
                 if (confirm) LastChosen = color;
                 ClickButton(GetDlgItem(chooser, confirm ? IDOK : IDCANCEL));
                 return true;
             }}};
}

TSteps AnswerError(std::string& text) {
    return {{"answer the error box", [&text] {
                 HWND box = ThreadWindowWithCaption("Ошибка");
                 if (box) {
                     // The text is read first, because the button closes the box.
                     text = MessageBoxText(box);
                     PressButton(box, IDOK);
                 }
                 return box != nullptr;
             }}};
}

TSteps Read(TShown& shown) {
    return {OnDialog("read the dialog", [&shown](HWND dialog) {
        shown.Scale = DialogItemText(dialog, IDC_SETUP_SCALE);
        shown.Bounds.clear();
        // Counting up from the first id requires the bound ids, and likewise the colour ids, to be
        // consecutive.
        for (int i = 0; i < CategoryCount - 1; ++i)
            shown.Bounds.push_back(DialogItemText(dialog, IDC_SETUP_BOUND_1 + i));
        for (int i = 0; i < CategoryCount; ++i)
            shown.Colors[i] = COLORREF(SendDlgItemMessageA(dialog, IDC_SETUP_COLOR_1 + i, COLORBOX_GETCOLOR, 0, 0));
        shown.Focus = GetDlgCtrlID(GetFocus());
    })};
}
