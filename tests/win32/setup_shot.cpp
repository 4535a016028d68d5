// The settings dialog with a changed scale, bound and colour, held open for
// a screenshot and then accepted; tools/setup-shot.sh takes the picture and
// reads the saved key. Not a ctest case.
//   VARARUVIDO_SHOT_READY  file written with the dialog's screen rectangle
//                          ("WxH+X+Y") once it shows the changes
//   VARARUVIDO_SHOT_TAKEN  file whose appearance lets the program press OK
// clang-format off
#include <windows.h>
#include <commctrl.h>  // needs windows.h first
// clang-format on
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "exe_driver.h"
#include "resource_ids.h"
#include "setup_steps.h"
#include "shared_resources.h"
#include "settings_store.h"
#include "vararuvido_ctls.h"
#include "settings_dialog.h"
#include "viewer_values.h"

namespace {

std::string EnvironmentPath(const char* name) {
    const char* path = std::getenv(name);
    return path ? WindowsPath(path) : "";
}

// Tells the script where the dialog is, then waits until it has its picture.
TStep HoldForTheScreenshot(const std::string& ready, const std::string& taken) {
    auto announced = std::make_shared<bool>(false);
    return OnDialogUntil("hold for the screenshot", [=](HWND dialog) {
        if (!*announced) {
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            RECT rect;
            GetWindowRect(dialog, &rect);
            if (FILE* file = std::fopen(ready.c_str(), "w")) {
                std::fprintf(file, "%ldx%ld+%ld+%ld\n", rect.right - rect.left, rect.bottom - rect.top, rect.left,
                             rect.top);
                std::fclose(file);
            }
            *announced = true;
        }
        return GetFileAttributesA(taken.c_str()) != INVALID_FILE_ATTRIBUTES;
    });
}

TEST(SetupShot, ChangedSettingsAreShownThenAccepted) {
    const std::string ready = EnvironmentPath("VARARUVIDO_SHOT_READY"),
                      taken = EnvironmentPath("VARARUVIDO_SHOT_TAKEN");
    ASSERT_FALSE(ready.empty() || taken.empty()) << "run through tools/setup-shot.sh";
    LoadSharedResources();
    InitCommonControls();
    RegisterWindowClasses();
    Settings = LoadConfiguration();

    bool accepted = false;
    RunWithSteps([&] { accepted = ShowSetupDialog(nullptr, Settings, ChooserMemory).has_value(); },
                 Type(IDC_SETUP_SCALE, "9") + Type(IDC_SETUP_BOUND_1, "4") +
                     Choose(IDC_SETUP_COLOR_1, RGB(0xFF, 0x80, 0x00)) + TSteps{HoldForTheScreenshot(ready, taken)} +
                     Press(IDOK),
                 60000);
    EXPECT_TRUE(accepted);
}

}  // namespace
