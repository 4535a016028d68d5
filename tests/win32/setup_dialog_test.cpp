// The settings dialog run modally, driven from a timer as a person uses it:
// typing into the edits, pressing its buttons, answering the error boxes and
// the colour chooser.
// clang-format off
#include <windows.h>
#include <commctrl.h>  // needs windows.h first
// clang-format on
#include <gtest/gtest.h>

#include "categories.h"
#include "exe_driver.h"
#include "resource_ids.h"
#include "setup_steps.h"
#include "shared_resources.h"
#include "test_support.h"
#include "settings_store.h"
#include "vararuvido_ctls.h"
#include "settings_dialog.h"
#include "viewer_values.h"

namespace {

const int ScaleEdit = IDC_SETUP_SCALE;
// Five edits serve six categories: the last category has no upper limit to type, and its bound is
// INT64_MAX.
const int BoundEdit[] = {IDC_SETUP_BOUND_1, IDC_SETUP_BOUND_2, IDC_SETUP_BOUND_3, IDC_SETUP_BOUND_4, IDC_SETUP_BOUND_5};
const int ColorBox[] = {IDC_SETUP_COLOR_1, IDC_SETUP_COLOR_2, IDC_SETUP_COLOR_3,
                        IDC_SETUP_COLOR_4, IDC_SETUP_COLOR_5, IDC_SETUP_COLOR_6};

const std::vector<std::string> DefaultBoundTexts = {"3", "10", "50", "150", "500"};

// The up-down and the colour boxes, once for the process, as at start-up.
class TControlClasses : public ::testing::Environment {
public:
    // The dialog's template uses the up-down and colour box classes, so they must be registered
    // before the first test opens it.
    void SetUp() override {
        LoadSharedResources();
        InitCommonControls();
        RegisterWindowClasses();
    }
    void TearDown() override { FreeSharedResources(); }
};
// The initialiser runs before main, which registers the environment in time for RUN_ALL_TESTS.
// GoogleTest owns and deletes the object, so it must not be deleted here.
const auto* const ControlClasses = ::testing::AddGlobalTestEnvironment(new TControlClasses);

class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSettings(); }
    void TearDown() override { ResetSettings(); }

    // Clears both places where settings live, the registry key and the global, so that a later
    // "nothing saved" check can rely on an empty key. The chooser's remembered colour is not
    // reset: it carries over from test to test, as does the expectation kept for it in
    // setup_steps.cpp.
    static void ResetSettings() {
        DeleteConfigKey();
        Settings.BlockSize = 6;
        Settings.Scheme.Colors = DefaultColors;
        Settings.Scheme.Bounds = DefaultBounds;
    }

    // Runs the dialog modally while the steps drive it, and returns true if it was accepted.
    // Settings changes only then, so after a cancel the tests can compare it with its old value.
    static bool Run(const TSteps& steps) {
        bool accepted = false;
        RunWithSteps(
            [&] {
                const std::optional<TViewerSettings> chosen = ShowSetupDialog(nullptr, Settings, ChooserMemory);
                if (chosen) Settings = *chosen;  // as the main window takes them
                accepted = chosen.has_value();
            },
            steps);
        return accepted;
    }

    // Value names count from 1: Color1 to Color6 and Range1 to Range5. The sixth bound, INT64_MAX,
    // is not looked up. The ASSERT leaves this function early when nothing was saved, before at()
    // would throw.
    static void ExpectSaved(int32_t blockSize, const TCategoryColors& colors, const TCategoryBounds& bounds) {
        const TRegValues values = ReadConfigValues();
        ASSERT_EQ(values.count("BlockSize"), 1u) << "saved";
        EXPECT_EQ(values.at("BlockSize").Data, DWordBytes(blockSize));
        for (int i = 0; i < CategoryCount; ++i)
            EXPECT_EQ(values.at("Color" + std::to_string(i + 1)).Data, DWordBytes(colors[i])) << i;
        for (int i = 0; i < CategoryCount - 1; ++i)
            EXPECT_EQ(values.at("Range" + std::to_string(i + 1)).Data, QWordBytes(bounds[i])) << i;
    }
};

TEST_F(SetupDialogTest, ShowsTheDefaultsAndOkWithoutChangeSavesThem) {
    TShown shown;
    HWND buddy = nullptr;
    int low = 0, high = 0;
    const bool accepted = Run(Read(shown) +
                              TSteps{OnDialog("read the up-down",
                                              [&](HWND dialog) {
                                                  HWND spin = GetDlgItem(dialog, IDC_SETUP_SPIN);
                                                  buddy = HWND(SendMessageA(spin, UDM_GETBUDDY, 0, 0));
                                                  SendMessageA(spin, UDM_GETRANGE32, WPARAM(&low), LPARAM(&high));
                                                  // The handles are compared while the dialog still
                                                  // exists. A wrong buddy is turned into null, so the
                                                  // check after the dialog has closed needs only a
                                                  // null test.
                                                  buddy = buddy == GetDlgItem(dialog, ScaleEdit) ? buddy : nullptr;
                                              })} +
                              Press(IDOK));
    EXPECT_EQ(shown.Scale, "6");
    EXPECT_EQ(shown.Bounds, DefaultBoundTexts);
    EXPECT_EQ(shown.Colors, DefaultColors);
    EXPECT_EQ(shown.Focus, ScaleEdit) << "the first tab stop";
    EXPECT_NE(buddy, nullptr) << "the up-down's buddy is the scale edit";
    EXPECT_EQ(low, 4);
    EXPECT_EQ(high, 32);

    EXPECT_TRUE(accepted);
    EXPECT_EQ(Settings.Scheme.Bounds, DefaultBounds);
    ExpectSaved(6, DefaultColors, DefaultBounds);  // 3000 … 500000 microseconds
}

// One control of the dialog as it was made from its template.
struct TMadeControl {
    // Everything is copied out during the step, because the window handles are gone once the
    // dialog closes.
    int Id;
    std::string Class, Text;
    DWORD Style, ExStyle;
};

TEST_F(SetupDialogTest, ControlsAreMadeInTemplateOrderWithTheirStyles) {
    std::vector<TMadeControl> made;
    std::string caption;
    EXPECT_FALSE(Run(TSteps{OnDialog("list the controls",
                                     [&](HWND dialog) {
                                         caption = WindowText(dialog);
                                         // Child windows are walked in Z order, which for a dialog
                                         // is the order of its template and also the tab order.
                                         for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                                             made.push_back({GetDlgCtrlID(c), ClassName(c), WindowText(c),
                                                             DWORD(GetWindowLongA(c, GWL_STYLE)),
                                                             DWORD(GetWindowLongA(c, GWL_EXSTYLE))});
                                     })} +
                     Press(IDCANCEL)));
    EXPECT_EQ(caption, "Настройка");
    const std::string Static = "Static", Edit = "Edit", Button = "Button";
    // Labels and the group box share the id -1, so they can be told apart only by their place. The
    // list must therefore follow the template exactly.
    const struct {
        int id;
        std::string className, text;
    } expected[] = {
        {-1, Static, "Масштаб:"},
        {ScaleEdit, Edit, "6"},
        {IDC_SETUP_SPIN, UPDOWN_CLASSA, "Spin1"},
        {-1, Static, "(4..32)"},
        {-1, Button, "Легенда"},
        {-1, Static, "Цвет"},
        {-1, Static, "Время, ms"},
        {ColorBox[0], COLORBOX_CLASS, ""},
        {BoundEdit[0], Edit, "3"},
        {ColorBox[1], COLORBOX_CLASS, ""},
        {BoundEdit[1], Edit, "10"},
        {ColorBox[2], COLORBOX_CLASS, ""},
        {BoundEdit[2], Edit, "50"},
        {-1, Static, "Цвет"},
        {-1, Static, "Время, ms"},
        {ColorBox[3], COLORBOX_CLASS, ""},
        {BoundEdit[3], Edit, "150"},
        {ColorBox[4], COLORBOX_CLASS, ""},
        {BoundEdit[4], Edit, "500"},
        {ColorBox[5], COLORBOX_CLASS, ""},
        {-1, Static, "больше"},
        {IDC_SETUP_RESET, Button, "Сброс"},
        {IDOK, Button, "OK"},
        {IDCANCEL, Button, "Отмена"},
    };
    // The loop indexes expected by made's size, so a different count has to stop the test here.
    ASSERT_EQ(made.size(), std::size(expected));
    for (size_t i = 0; i < made.size(); ++i) {
        const TMadeControl& c = made[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.Id, expected[i].id);
        // Windows treats class names without regard to case, so the comparison does too.
        EXPECT_EQ(_stricmp(c.Class.c_str(), expected[i].className.c_str()), 0) << c.Class;
        EXPECT_EQ(c.Text, expected[i].text);
        EXPECT_TRUE(c.Style & WS_VISIBLE);
        if (expected[i].className == Edit) {
            // ES_AUTOHSCROLL is in the mask but not in the expected value, so the check fails if
            // that bit is set.
            EXPECT_EQ(c.Style & (WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL), DWORD(WS_TABSTOP | ES_NUMBER))
                << "no scrolling";
        } else if (expected[i].className == COLORBOX_CLASS) {
            EXPECT_TRUE(c.Style & WS_TABSTOP);
            EXPECT_TRUE(c.ExStyle & WS_EX_STATICEDGE);
        } else if (c.Id == IDC_SETUP_SPIN) {
            // UDS_AUTOBUDDY takes the window just before the up-down in Z order as its buddy, so
            // the scale edit must come directly before it in the template. UDS_NOTHOUSANDS keeps
            // separators out of the number it writes there.
            const DWORD upDown = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
            EXPECT_EQ(c.Style & upDown, upDown);
        }
    }
    // 22 is the place of OK in the list above and must move with it when a control is added before
    // it. The button type is a value in the low bits, not a flag, hence the mask.
    EXPECT_EQ(made[22].Style & BS_TYPEMASK, DWORD(BS_DEFPUSHBUTTON)) << "OK is the default";
}

TEST_F(SetupDialogTest, WrongInputIsReportedWithFocusOnTheOffenderAndNothingIsStored) {
    const COLORREF firstColor = DefaultColors[0];
    // The combined cases fix the order of the checks: scale, then colours, then bounds. The focus
    // goes to the later of two clashing controls: with boxes 1 and 4 equal it is box 4, with
    // bounds 10 and 5 the second edit. 9223372036854776 fits in int64 as milliseconds, but times
    // 1000 it passes the maximum by 193; the twenty-digit number does not fit even before that.
    const struct {
        const char* name;
        TSteps input;
        const char* message;
        int focus;
    } cases[] = {
        {"scale 3", Type(ScaleEdit, "3"), ScaleWrong, ScaleEdit},
        {"scale 33", Type(ScaleEdit, "33"), ScaleWrong, ScaleEdit},
        {"scale 0", Type(ScaleEdit, "0"), ScaleWrong, ScaleEdit},
        {"scale empty", Type(ScaleEdit, ""), ScaleWrong, ScaleEdit},
        {"the scale first", Type(ScaleEdit, "3") + Choose(ColorBox[3], firstColor) + Type(BoundEdit[1], "3"),
         ScaleWrong, ScaleEdit},
        {"boxes 1 and 4 equal", Choose(ColorBox[3], firstColor), ColorsEqual, ColorBox[3]},
        {"the colours before the bounds", Choose(ColorBox[3], firstColor) + Type(BoundEdit[1], "3"), ColorsEqual,
         ColorBox[3]},
        {"bounds 3, 3", Type(BoundEdit[1], "3"), BoundsWrong, BoundEdit[1]},
        {"bounds 10, 5", Type(BoundEdit[0], "10") + Type(BoundEdit[1], "5"), BoundsWrong, BoundEdit[1]},
        {"third bound empty", Type(BoundEdit[2], ""), BoundsWrong, BoundEdit[2]},
        {"bound whose microseconds leave int64", Put(BoundEdit[4], "9223372036854776"), BoundsWrong, BoundEdit[4]},
        {"bound beyond int64", Put(BoundEdit[4], "99999999999999999999"), BoundsWrong, BoundEdit[4]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        TShown after;
        // The dialog must survive the error, or the later steps would find no window. The focus is
        // read after the box is answered, because the box holds it while open.
        const bool accepted = Run(c.input + Press(IDOK) + AnswerError(message) + Read(after) + Press(IDCANCEL));
        EXPECT_FALSE(accepted);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(after.Focus, c.focus);
        EXPECT_EQ(Settings.BlockSize, 6);
        EXPECT_EQ(Settings.Scheme.Colors, DefaultColors);
        EXPECT_EQ(Settings.Scheme.Bounds, DefaultBounds);
        EXPECT_TRUE(ReadConfigValues().empty()) << "nothing saved";
    }
}

TEST_F(SetupDialogTest, AcceptedInputIsStoredAndSaved) {
    // The first case takes the lowest scale and the tightest rising bounds, with 0 allowed as the
    // first. The second takes the highest scale and an hour: 3600000 ms become 3600000000
    // microseconds, more than a signed 32-bit number holds.
    const struct {
        TSteps input;
        int32_t blockSize;
        TCategoryBounds bounds;
    } cases[] = {
        {Type(ScaleEdit, "4") + Type(BoundEdit[0], "0") + Type(BoundEdit[1], "1") + Type(BoundEdit[2], "2") +
             Type(BoundEdit[3], "3") + Type(BoundEdit[4], "4"),
         4,
         {0, 1000, 2000, 3000, 4000, INT64_MAX}},
        {Type(ScaleEdit, "32") + Type(BoundEdit[4], "3600000"),
         32,
         {3000, 10000, 50000, 150000, 3600000000, INT64_MAX}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blockSize);
        // The case before left its values in Settings and in the registry, so each one starts
        // again from the defaults.
        ResetSettings();
        EXPECT_TRUE(Run(c.input + Press(IDOK)));
        EXPECT_EQ(Settings.BlockSize, c.blockSize);
        EXPECT_EQ(Settings.Scheme.Bounds, c.bounds);
        ExpectSaved(c.blockSize, DefaultColors, c.bounds);
    }
}

TEST_F(SetupDialogTest, CancelEscapeAndTheCloseBoxLeaveTheSettings) {
    // The messages are posted so that they pass through the dialog's message loop: Esc becomes a
    // cancel only there, and a message sent straight to the edit would bypass it.
    const TSteps ways[] = {
        Press(IDCANCEL),
        {OnDialog("press Esc", [](HWND) { PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0x00010001); })},
        {OnDialog("use the close box", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); })},
    };
    for (const TSteps& way : ways) {
        SCOPED_TRACE(way.front().Name);
        // A scale, a bound and a colour are all changed first, so each kind of pending input must
        // be dropped.
        EXPECT_FALSE(Run(Type(ScaleEdit, "20") + Type(BoundEdit[0], "1") + Choose(ColorBox[0], RGB(1, 2, 3)) + way));
        EXPECT_EQ(Settings.BlockSize, 6);
        EXPECT_EQ(Settings.Scheme.Colors, DefaultColors);
        EXPECT_EQ(Settings.Scheme.Bounds, DefaultBounds);
        EXPECT_TRUE(ReadConfigValues().empty()) << "nothing saved";
    }
}

TEST_F(SetupDialogTest, BoundIsShownInWholeMillisecondsAndStoredAsShown) {
    // 3600 / 1000 is cut to 3, and OK stores 3 * 1000 = 3000. Accepting without touching anything
    // therefore changes such a bound, here to exactly the default.
    Settings.Scheme.Bounds[0] = 3600;  // the labels round it to 4
    TShown shown;
    EXPECT_TRUE(Run(Read(shown) + Press(IDOK)));
    EXPECT_EQ(shown.Bounds[0], "3");
    EXPECT_EQ(Settings.Scheme.Bounds[0], 3000);
    ExpectSaved(6, DefaultColors, DefaultBounds);
}

// Starts from settings that differ from the defaults both in memory and in the registry, so that a
// reset is visible in either. The base SetUp has to run first, since it deletes the key and
// restores the defaults.
class SetupResetTest : public SetupDialogTest {
protected:
    void SetUp() override {
        SetupDialogTest::SetUp();
        Settings.BlockSize = 10;
        Settings.Scheme.Colors = {1, 2, 3, 4, 5, 6};
        Settings.Scheme.Bounds = {1000, 2000, 4000, 8000, 16000, INT64_MAX};
        SaveConfiguration(Settings);
    }
};

TEST_F(SetupResetTest, ResetShowsTheDefaultsAndCancelChangesNothing) {
    const TRegValues before = ReadConfigValues();
    TShown opened, reset;
    const bool accepted =
        Run(Read(opened) + Type(ScaleEdit, "20") + Press(IDC_SETUP_RESET) + Read(reset) + Press(IDCANCEL));
    EXPECT_EQ(opened.Scale, "10");
    EXPECT_EQ(opened.Bounds, (std::vector<std::string>{"1", "2", "4", "8", "16"}));
    EXPECT_EQ(opened.Colors, (TCategoryColors{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(reset.Scale, "6");
    EXPECT_EQ(reset.Bounds, DefaultBoundTexts);
    EXPECT_EQ(reset.Colors, DefaultColors);

    EXPECT_FALSE(accepted);
    EXPECT_EQ(Settings.BlockSize, 10);
    EXPECT_EQ(Settings.Scheme.Colors, (TCategoryColors{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Settings.Scheme.Bounds, (TCategoryBounds{1000, 2000, 4000, 8000, 16000, INT64_MAX}));
    // The equal count rules out added values, and the loop rules out changed or missing ones.
    EXPECT_EQ(ReadConfigValues().size(), before.size());
    for (const auto& [name, value] : before) EXPECT_EQ(ReadConfigValues().at(name).Data, value.Data) << name;
}

TEST_F(SetupResetTest, ResetThenOkStoresAndSavesTheDefaults) {
    // Only the global changes here; the registry still holds 10 from SetUp, so finding 6 there
    // later proves that OK wrote it.
    Settings.BlockSize = 6;  // the up-down holds 6 already, while the edit says 20
    TShown reset;
    EXPECT_TRUE(Run(Type(ScaleEdit, "20") + Press(IDC_SETUP_RESET) + Read(reset) + Press(IDOK)));
    EXPECT_EQ(reset.Scale, "6");
    EXPECT_EQ(Settings.BlockSize, 6);
    EXPECT_EQ(Settings.Scheme.Colors, DefaultColors);
    EXPECT_EQ(Settings.Scheme.Bounds, DefaultBounds);
    ExpectSaved(6, DefaultColors, DefaultBounds);
}

TEST_F(SetupDialogTest, ChooserOpensOnTheColourChosenLastAndOnlyAConfirmedChoiceShows) {
    const COLORREF chosen = RGB(0x12, 0x34, 0x56), dropped = RGB(0xAB, 0xCD, 0xEF);
    TShown afterChoice, afterCancel;
    // The first choice is confirmed in the chooser and the second cancelled, and then the whole
    // dialog is cancelled. The confirmed colour stays remembered even though the settings never
    // received it.
    EXPECT_FALSE(Run(Choose(ColorBox[1], chosen) + Read(afterChoice) + Choose(ColorBox[4], dropped, false) +
                     Read(afterCancel) + Press(IDCANCEL)));
    EXPECT_EQ(afterChoice.Colors[1], chosen);
    EXPECT_EQ(afterCancel.Colors[4], DefaultColors[4]) << "a cancelled choice leaves the box";
    EXPECT_EQ(afterCancel.Colors[1], chosen);
    EXPECT_EQ(Settings.Scheme.Colors, DefaultColors) << "nothing stored before OK";

    // The next opening starts from the settings, the chooser from its last colour.
    TShown reopened;
    const COLORREF last = RGB(0, 0xFF, 0x01);
    // Choose itself checks the chooser's opening colour: here it must be 0x12, 0x34, 0x56 from the
    // cancelled dialog, not the dropped one.
    EXPECT_TRUE(Run(Read(reopened) + Choose(ColorBox[5], last) + Press(IDOK)));
    EXPECT_EQ(reopened.Colors, DefaultColors);
    TCategoryColors stored = DefaultColors;
    stored[5] = last;
    EXPECT_EQ(Settings.Scheme.Colors, stored);
    ExpectSaved(6, stored, DefaultBounds);
}

}  // namespace
