// The main window and the settings, about and terms dialogs laid out at the
// system DPI this run has (tools and tests set it before Wine starts; see
// tests/package/dpi_layout_test.sh): every control inside its dialog, no
// two overlapping that did not overlap at 96 DPI, and the map and the strip
// with pictures of their clients' sizes. DPI_LAYOUT_BASE names the file of
// the overlaps at 96 DPI: written by the 96 DPI run, read by the others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "open_log.h"
#include "terms_dialog.h"
#include "category_resources.h"
#include "main_window.h"
#include "modal_steps.h"
#include "picture_window.h"
#include "resource_ids.h"
#include "scan_log.h"
#include "shared_resources.h"
#include "test_support.h"
#include "about_dialog.h"
#include "settings_store.h"
#include "settings_dialog.h"
#include "viewer_values.h"

namespace {

// The name, not the position, identifies a control when the overlaps of two runs are compared,
// because the rectangles differ with the DPI.
struct TControl {
    std::string Name;  // "class#id#order": stable between runs
    RECT Rect;         // in the dialog's client coordinates
};

// Walks the direct children from the top of the Z order. Hidden children are skipped but still
// advance order, so showing or hiding one does not rename those after it. The order also tells
// apart controls that share a class and an id. IsWindowVisible looks at the parents too, so a
// dialog that is not shown yields an empty list.
std::vector<TControl> Controls(HWND dialog) {
    std::vector<TControl> controls;
    int order = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++order) {
        if (!IsWindowVisible(child)) continue;
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        RECT rect;
        GetWindowRect(child, &rect);
        // The rectangle is passed as two points, its corners, and goes from screen to client
        // coordinates in one call.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        controls.push_back({std::string(className) + "#" + std::to_string(GetDlgCtrlID(child)) + "#" +
                                std::to_string(order),
                            rect});
    }
    return controls;
}

std::string RectText(const RECT& r) {
    std::ostringstream text;
    text << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
    return text.str();
}

// The pairs of controls that overlap, as "dialog:first|second".
std::set<std::string> Overlaps(const std::string& dialogName, const std::vector<TControl>& controls) {
    std::set<std::string> pairs;
    // Starting j after i gives each pair once, with the names in the order of the list, so the
    // same pair makes the same text in each run.
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            RECT both;
            // IntersectRect returns zero for an empty intersection, so controls that only touch do
            // not count: (0, 0)-(10, 10) and (10, 0)-(20, 10) are apart. A control lying within
            // another does count, so an overlap alone is no failure.
            if (IntersectRect(&both, &controls[i].Rect, &controls[j].Rect))
                pairs.insert(dialogName + ":" + controls[i].Name + "|" + controls[j].Name);
        }
    return pairs;
}

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// Null when the variable is not set. SetUp asserts that it is, before a test builds a file stream
// from it.
const char* BaseFile() { return std::getenv("DPI_LAYOUT_BASE"); }

// One pair per line, as CheckLayout writes them. A file that cannot be opened gives an empty set,
// which CheckLayout reports as a failure.
std::set<std::string> BaseOverlaps() {
    std::set<std::string> pairs;
    std::ifstream file(BaseFile());
    for (std::string line; std::getline(file, line);) pairs.insert(line);
    return pairs;
}

// At 96 DPI: records the overlaps. At any other: no control outside, no new overlap.
void CheckLayout(const std::string& dialogName, HWND dialog) {
    ASSERT_TRUE(dialog) << dialogName;
    RECT client;
    GetClientRect(dialog, &client);
    const std::vector<TControl> controls = Controls(dialog);
    ASSERT_GT(controls.size(), 1u) << dialogName;
    for (const TControl& control : controls) {
        RECT inside;
        // The union equals the client only if the control adds nothing to it. With a client of (0,
        // 0)-(300, 200), a control reaching x = 310 widens the union to 310 and fails.
        UnionRect(&inside, &control.Rect, &client);
        EXPECT_TRUE(EqualRect(&inside, &client)) << dialogName << ": " << control.Name << " at "
                                                 << RectText(control.Rect) << " leaves the client "
                                                 << RectText(client);
    }
    const std::set<std::string> overlaps = Overlaps(dialogName, controls);
    if (SystemDpi() == 96) {
        // Opened for appending because the main window and each modal dialog add their pairs to
        // the same file in turn. Repeated lines do no harm, as they are read back into a set.
        std::ofstream file(BaseFile(), std::ios::app);
        for (const std::string& pair : overlaps) file << pair << "\n";
        return;
    }
    const std::set<std::string> base = BaseOverlaps();
    // With an empty base each overlap would be reported as new, so the missing record is named
    // instead.
    ASSERT_FALSE(base.empty()) << "no overlaps recorded at 96 DPI in " << BaseFile();
    for (const std::string& pair : overlaps) EXPECT_TRUE(base.count(pair)) << "overlap new at this DPI: " << pair;
}

class DpiLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterWindowClassesOnce();
        WNDCLASSEXA terms = {};
        terms.cbSize = sizeof terms;
        // A second registration of the same class would fail, so it is registered only if this
        // process does not know it yet.
        if (!GetClassInfoExA(GetModuleHandleA(nullptr), TERMS_DIALOG_CLASS, &terms)) RegisterTermsDialogClass();
    }
    void SetUp() override {
        ASSERT_TRUE(BaseFile()) << "DPI_LAYOUT_BASE is not set";
        // Optional: when set, it stops a run whose DPI is not the one it was started for, which
        // would otherwise check the wrong layout.
        if (const char* expected = std::getenv("DPI_EXPECTED")) {
            ASSERT_EQ(SystemDpi(), std::atoi(expected));
        }
        Settings.FirstRun = false;
        LoadSharedResources();
        records_.resize(5000);
        // Times run from 1000 to 1000 + 37 * 299 = 12063 and repeat every 300 records.
        for (size_t i = 0; i < records_.size(); ++i) records_[i] = {int64_t(256 * i), int64_t(1000 + 37 * (i % 300))};
        OpenLog.Log.FileName = "C:\\logs\\scan1.bin";
        OpenLog.Log.HeaderText = "Диск 1\r\nМодель";
        // OpenLog only points into records_, so the vector must not be resized while the window
        // lives; TearDown destroys the window before the fixture's members go.
        OpenLog.Log.Records = records_.data();
        OpenLog.Log.RecordCount = int32_t(records_.size());
        RebuildCategoryResources();
        TMainWindowStart start = StartFromTestValues();
        // The start values are a local passed by address. That works for WM_INITDIALOG, which is
        // sent before CreateDialogParamW returns.
        MainWindow = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr, MainDialogProc,
                                        LPARAM(&start));
        ASSERT_TRUE(MainWindow);
        ShowWindow(MainWindow, SW_SHOW);
    }
    void TearDown() override {
        if (IsWindow(MainWindow)) DestroyWindow(MainWindow);
        MSG quit;
        // A WM_QUIT left in the thread's queue would end the message loop of the next test's
        // dialog at once.
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        MainWindow = nullptr;
        FreeSharedResources();
        DeleteConfigKey();
    }

    // Opens a modal dialog with open, checks its layout once it is up, and cancels it.
    void CheckModal(const std::string& caption, const std::function<void()>& open) {
        // The step answers false while no window has the caption. A failed ASSERT inside
        // CheckLayout leaves only that function, so the cancel below is still posted and the modal
        // loop can end. It is posted, not sent, so that the step returns before the dialog handles
        // it.
        RunWithSteps(open, {{"the layout of " + caption, [&] {
                                 HWND dialog = ThreadWindowWithCaption(caption);
                                 if (!dialog) return false;
                                 CheckLayout(caption, dialog);
                                 PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                                 return true;
                             }}});
    }

    std::vector<TScanRecord> records_;
};

TEST_F(DpiLayoutTest, TheMainWindowKeepsEveryControlInsideAndApart) { CheckLayout("main", MainWindow); }

TEST_F(DpiLayoutTest, TheMapAndTheStripPicturesAreTheirClientsSize) {
    for (int id : {IDC_BLOCK_VIEW, IDC_SCALE_VIEW}) {
        HWND control = GetDlgItem(MainWindow, id);
        RECT client;
        GetClientRect(control, &client);
        // The control keeps a pointer to its data in its extra window bytes, at offset 0.
        const auto* data = reinterpret_cast<TPictureWindowData*>(GetWindowLongPtrA(control, 0));
        ASSERT_TRUE(data && data->Picture) << id;
        EXPECT_EQ(RectText(data->Picture->BoundsRect), RectText(client)) << "control " << id;
    }
}

TEST_F(DpiLayoutTest, TheColourBoxesAreFilledToTheirEdges) {
    // Relies on the six command ids being consecutive.
    for (int id = CMD_FIND_1; id <= CMD_FIND_6; ++id) {
        HWND box = GetDlgItem(MainWindow, id);
        // Paints what is pending now, so that GetPixel reads the box's own colour. The right and
        // bottom of a client rectangle lie outside it, hence the - 1 in the far corner.
        UpdateWindow(box);
        RECT client;
        GetClientRect(box, &client);
        HDC dc = GetDC(box);
        const COLORREF color = COLORREF(SendMessageA(box, COLORBOX_GETCOLOR, 0, 0));
        for (POINT corner : {POINT{0, 0}, POINT{client.right - 1, client.bottom - 1}})
            EXPECT_EQ(GetPixel(dc, corner.x, corner.y), color) << "box " << id << " at " << corner.x << ", " << corner.y;
        ReleaseDC(box, dc);
    }
}

TEST_F(DpiLayoutTest, TheSettingsAboutAndTermsDialogsKeepEveryControlInsideAndApart) {
    CheckModal("Настройка", [] { ShowSetupDialog(MainWindow, SettingsOf(MainWindow), ChooserMemory); });
    CheckModal("О программе", [] { ShowAboutDialog(MainWindow); });
    CheckModal("Антилицензия", [] { ShowTermsDialog(MainWindow); });
}

}  // namespace
