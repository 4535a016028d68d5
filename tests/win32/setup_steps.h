#pragma once
// Steps that use the settings dialog as a person does: typing into its
// edits, pressing its buttons, answering its error box and the colour
// chooser. For RunWithSteps around ShowSetupDialog.
#include <windows.h>

#include <string>
#include <vector>

#include "categories.h"
#include "modal_steps.h"

extern const char* const ScaleWrong;
extern const char* const ColorsEqual;
extern const char* const BoundsWrong;

// The settings dialog, when nothing modal is over it.
HWND SetupDialog();

// A step on the settings dialog, once nothing modal is over it.
TStep OnDialog(std::string name, std::function<void(HWND dialog)> act);
// The same, acting at every tick until done returns true.
TStep OnDialogUntil(std::string name, std::function<bool(HWND dialog)> done);

TSteps Type(int id, const std::string& text);
// More digits than the edit takes from the keyboard: set as another program would.
TSteps Put(int id, const std::string& text);
TSteps Press(int id);
// Clicks a colour box; in the chooser types the colour's red, green and
// blue and confirms it, or cancels. Expects the chooser to open on the
// colour confirmed last in this process (black before the first).
TSteps Choose(int box, COLORREF color, bool confirm = true);
// Answers the error box with OK, keeping its text.
TSteps AnswerError(std::string& text);

// What the dialog shows.
struct TShown {
    std::string Scale;
    std::vector<std::string> Bounds;
    TCategoryColors Colors{};
    int Focus = 0;  // control ID
};
TSteps Read(TShown& shown);
