// Who owns which GDI object, checked over many replacements: whatever a
// rebuild, a colour change or a window's end replaces no longer exists
// afterwards (GetObjectType gives 0 for its handle), and what is shared
// outlives the windows that use it.
// clang-format off
#include <windows.h>
#include <commctrl.h>  // needs windows.h first
// clang-format on
#include <gtest/gtest.h>

#include <set>

#include "terms_dialog.h"
#include "category_resources.h"
#include "color_box.h"
#include "control_fixture.h"
#include "info_dialog_steps.h"
#include "picture_window.h"
#include "resource_ids.h"
#include "settings_store.h"
#include "setup_steps.h"
#include "shared_resources.h"
#include "about_dialog.h"
#include "vararuvido_ctls.h"
#include "settings_dialog.h"

namespace {

// Enough rounds for every colour pattern below, equal colours included.
constexpr int Rounds = 2000;
constexpr int WindowRounds = 300;
constexpr int DialogRounds = 8;

bool Exists(HGDIOBJ object) { return GetObjectType(object) != 0; }

COLORREF BrushColor(HBRUSH brush) {
    LOGBRUSH logBrush = {};
    // A handle that is no longer a brush makes GetObjectA return another size, and CLR_INVALID
    // then equals no colour the tests set.
    return GetObjectA(brush, sizeof logBrush, &logBrush) == sizeof logBrush ? logBrush.lbColor : CLR_INVALID;
}

// A colour per round and category, with rounds where all six are equal.
COLORREF ColorFor(int round, int category) {
    // Round 14 gives all six categories RGB(14, 1, 2). In round 1 category 2 gets RGB(9, 80, 0);
    // the green part, a multiple of 40, keeps the categories apart in such rounds.
    return round % 7 == 0 ? RGB(round % 256, 1, 2)
                          : RGB((round * 7 + category) % 256, category * 40, round / 256 % 256);
}

class OwnershipTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareControls();
        InitCommonControls();
    }
    void TearDown() override {
        // The tests change the global scheme, so the default colours and the brushes made from
        // them are put back for whatever runs next.
        Settings.Scheme.Colors = DefaultColors;
        RebuildCategoryResources();
    }
};

TEST_F(OwnershipTest, EachRebuildLeavesExactlyOneLiveBrushPerCategoryOfItsColour) {
    for (int round = 0; round < Rounds; ++round) {
        HBRUSH old[CategoryCount];
        for (int i = 0; i < CategoryCount; ++i) {
            // The handles must be noted before the rebuild, which replaces them in place.
            old[i] = CategoryResources.Brushes[i];
            Settings.Scheme.Colors[i] = ColorFor(round, i);
        }
        RebuildCategoryResources();
        // A set drops duplicates, so six entries mean six separate brushes, also in rounds where
        // all the colours are equal.
        std::set<HBRUSH> live(CategoryResources.Brushes, CategoryResources.Brushes + CategoryCount);
        ASSERT_EQ(live.size(), size_t(CategoryCount)) << "round " << round << ": a brush shared by two categories";
        for (int i = 0; i < CategoryCount; ++i) {
            // GDI may give a freed handle value to a new brush. An old handle that exists is
            // therefore a fault only if no category uses it now.
            ASSERT_FALSE(Exists(old[i]) && !live.count(old[i])) << "round " << round << ": old brush " << i << " kept";
            ASSERT_EQ(GetObjectType(CategoryResources.Brushes[i]), DWORD(OBJ_BRUSH)) << "round " << round << ", category " << i;
            ASSERT_EQ(BrushColor(CategoryResources.Brushes[i]), Settings.Scheme.Colors[i])
                << "round " << round << ", category " << i;
        }
    }
}

TEST_F(OwnershipTest, ColourBoxKeepsOneBrushOfItsColourAndBothGoWithTheWindow) {
    TTestParent parent;
    HWND box = CreateChild(COLORBOX_CLASS, parent.Handle(), 2026, WS_VISIBLE, 0, 10, 10, 24, 16);
    ASSERT_TRUE(box);
    // A reference into the window's own data, so each read in the loop sees the current brush. It
    // must not be used after DestroyWindow.
    const auto& record = *reinterpret_cast<TColorBoxData*>(GetWindowLongPtrA(box, 0));
    for (int round = 1; round <= Rounds; ++round) {
        const HBRUSH old = record.Brush;
        // The low bit of red alternates, so two rounds in a row differ: round 1 gives 7 + 1 = 8,
        // made 9 by the odd bit, and round 2 gives 14 + 2 = 16. Setting the same colour twice
        // would not have to replace the brush.
        const COLORREF color = ColorFor(round, round % CategoryCount) | (round % 2);  // never the last colour
        SendMessageA(box, COLORBOX_SETCOLOR, color, 0);
        ASSERT_NE(record.Brush, old) << "round " << round;
        ASSERT_FALSE(Exists(old)) << "round " << round << ": the replaced brush still exists";
        ASSERT_EQ(BrushColor(record.Brush), color) << "round " << round;
    }
    // Copied out because the record goes with the window, while the handles are still needed to
    // ask whether the objects exist.
    const HBRUSH brush = record.Brush;
    const HDC dc = record.WindowDC;
    ASSERT_EQ(GetObjectType(dc), DWORD(OBJ_DC));
    DestroyWindow(box);
    EXPECT_FALSE(Exists(brush)) << "the box's brush outlived it";
    EXPECT_FALSE(Exists(dc)) << "the box's own context outlived it";
}

TEST_F(OwnershipTest, PictureAndKeptContextOfEachViewGoWithTheWindowSharedBrushesStay) {
    TTestParent parent;
    // The black brush and the six category brushes, which the views use but do not own.
    const HBRUSH shared[] = {BlackBrush(),       CategoryResources.Brushes[0], CategoryResources.Brushes[1], CategoryResources.Brushes[2],
                             CategoryResources.Brushes[3], CategoryResources.Brushes[4], CategoryResources.Brushes[5]};
    for (const char* className : {VIEW_CLASS, SCALEVIEW_CLASS}) {
        SCOPED_TRACE(className);
        for (int round = 0; round < WindowRounds; ++round) {
            HWND view = CreateChild(className, parent.Handle(), 1002, WS_VISIBLE, 0, 0, 0, 120, 60);
            ASSERT_TRUE(view) << "round " << round;
            const auto& record = *reinterpret_cast<TPictureWindowData*>(GetWindowLongPtrA(view, 0));
            // The handles are taken while the window lives; after DestroyWindow neither the record
            // nor its Picture may be read.
            const HBITMAP bitmap = record.Picture->Bitmap;
            const HDC memoryDC = record.Picture->DC, windowDC = record.WindowDC;
            ASSERT_EQ(GetObjectType(bitmap), DWORD(OBJ_BITMAP)) << "round " << round;
            ASSERT_EQ(GetObjectType(memoryDC), DWORD(OBJ_MEMDC)) << "round " << round;
            ASSERT_EQ(GetObjectType(windowDC), DWORD(OBJ_DC)) << "round " << round;
            DestroyWindow(view);
            ASSERT_FALSE(Exists(bitmap)) << "round " << round << ": the picture outlived its window";
            ASSERT_FALSE(Exists(memoryDC)) << "round " << round << ": the picture's context outlived its window";
            ASSERT_FALSE(Exists(windowDC)) << "round " << round << ": the kept context outlived its window";
        }
        // Checked after 300 windows of each class, so a view that deleted a brush it only borrows
        // would be found here.
        for (HBRUSH brush : shared) EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH)) << "a shared brush was deleted";
    }
}

// Each opening makes six colour boxes, each with a brush and a kept context;
// a colour chosen replaces a brush. Cancelled, so nothing is stored.
TEST_F(OwnershipTest, SettingsDialogLeavesNoBrushOrContextOfItsColourBoxesBehind) {
    for (int round = 0; round < DialogRounds; ++round) {
        SCOPED_TRACE(round);
        std::vector<HGDIOBJ> made;
        // Eight rounds over six boxes: each box is chosen at least once, the first two twice.
        const int box = IDC_SETUP_COLOR_1 + round % CategoryCount;
        // Adds a brush and a context for each box, 12 handles a pass. It runs before and after the
        // colour is chosen, so the list also holds the brush that the choice replaced.
        auto keep = [&made](HWND dialog) {
            for (int id = IDC_SETUP_COLOR_1; id <= IDC_SETUP_COLOR_6; ++id) {
                const auto& record = *reinterpret_cast<TColorBoxData*>(GetWindowLongPtrA(GetDlgItem(dialog, id), 0));
                made.push_back(record.Brush);
                made.push_back(record.WindowDC);
            }
        };
        const TSteps steps = TSteps{OnDialog("keep the boxes' objects", keep)} +
                             Choose(box, RGB(17 * round, 200, 255 - round)) +
                             TSteps{OnDialog("keep them again", keep)} + Press(IDCANCEL);
        // Starts as true, so the check below passes only if the dialog really returned without
        // settings.
        bool accepted = true;
        RunWithSteps([&] { accepted = ShowSetupDialog(nullptr, Settings, ChooserMemory).has_value(); }, steps);
        EXPECT_FALSE(accepted);
        ASSERT_EQ(made.size(), size_t(4 * CategoryCount));
        for (HGDIOBJ object : made) EXPECT_FALSE(Exists(object)) << "an object of a colour box outlived the dialog";
        // Brushes stand at even places, and the second pass starts at 12. For the third box,
        // made[4] is the brush before the choice and made[16] the one after it.
        EXPECT_NE(made[2 * (box - IDC_SETUP_COLOR_1)], made[2 * CategoryCount + 2 * (box - IDC_SETUP_COLOR_1)])
            << "the chosen colour got a brush of its own";
    }
}

// The about box's tinted picture, its static's and the terms' rich edit
// library are each the dialog's own for one opening, closed every way.
TEST_F(OwnershipTest, AboutAndTermsLeaveNoPictureOrLibraryBehind) {
    // The class must be registered before ShowTermsDialog is called, and it is removed only after
    // the last round.
    ASSERT_TRUE(RegisterTermsDialogClass());
    // Each round takes the next way of closing, starting over when the list is used up, so the
    // release cannot depend on one particular button or key.
    const std::vector<TStep> aboutWays = ClosingWays("О программе"), termsWays = ClosingWays("Антилицензия");
    for (int round = 0; round < DialogRounds; ++round) {
        SCOPED_TRACE(round);
        HGDIOBJ picture = nullptr;
        RunWithSteps([] { ShowAboutDialog(nullptr); },
                     {OnCaption("О программе", "keep the picture",
                                [&](HWND dialog) {
                                    picture = HGDIOBJ(
                                        SendDlgItemMessageA(dialog, IDC_ABOUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
                                }),
                      aboutWays[size_t(round) % aboutWays.size()]});
        // Asked only after the dialog has closed; the handle was fetched from the static while it
        // was open.
        EXPECT_EQ(GetObjectType(picture), DWORD(0)) << "the about box's picture outlived it";

        bool loaded = false;
        RunWithSteps([] { ShowTermsDialog(nullptr); },
                     {OnCaption("Антилицензия", "see the library",
                                [&](HWND) { loaded = GetModuleHandleA("riched32.dll") != nullptr; }),
                      termsWays[size_t(round) % termsWays.size()]});
        EXPECT_TRUE(loaded);
        // GetModuleHandleA adds no reference, so the look taken while the dialog was open does not
        // itself keep the library loaded. Null here means that the load made for the dialog was
        // matched by a release.
        EXPECT_EQ(GetModuleHandleA("riched32.dll"), nullptr) << "the rich edit library outlived the terms";
    }
    UnregisterTermsDialogClass();
}

}  // namespace
