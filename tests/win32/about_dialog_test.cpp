// The about dialog from the program's own resources, driven from a timer.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "control_fixture.h"
#include "info_dialog_steps.h"
#include "program_info.h"
#include "resource_ids.h"
#include "about_dialog.h"

namespace {

using TRgb = std::array<int, 3>;

// ReadDialog and ClosingWays both get this one text, so every step in these tests names the dialog
// by the same caption.
const char* const Caption = "О программе";

// What a reader of the open dialog sees.
struct TAboutView {
    std::string Title, Version, Author;
    // Only the handle's value outlives the dialog. The first test uses that value after closing to
    // ask whether the bitmap still exists.
    HBITMAP Picture = nullptr;
    DIBSECTION Section = {};
    // Stays all zero, as Section does, when the dialog has no picture.
    std::array<RGBQUAD, 256> Colors = {};
};

// The buffer starts zeroed, so a missing control gives an empty string. Text over 255 characters
// is cut.
std::string ItemText(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// RGBQUAD stores blue first, so the members are picked by name to give red, green, blue.
TRgb Rgb(const RGBQUAD& entry) { return {entry.rgbRed, entry.rgbGreen, entry.rgbBlue}; }

// Must run while the dialog is open, because the controls and the picture go with it. Everything
// the tests compare is copied out here.
TAboutView Read(HWND dialog) {
    TAboutView view;
    view.Title = ItemText(dialog, IDC_ABOUT_TITLE);
    view.Version = ItemText(dialog, IDC_ABOUT_VERSION);
    view.Author = ItemText(dialog, IDC_ABOUT_AUTHOR);
    view.Picture =
        reinterpret_cast<HBITMAP>(SendDlgItemMessageA(dialog, IDC_ABOUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
    if (!view.Picture) return view;
    // GDI fills a whole DIBSECTION only for a DIB section. For any other bitmap just the leading
    // BITMAP part is written.
    GetObjectA(view.Picture, sizeof view.Section, &view.Section);
    // GetDIBColorTable reads the table of the DIB section selected into a context, so the picture
    // needs a temporary one.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, view.Picture);
    GetDIBColorTable(dc, 0, 256, view.Colors.data());
    // The picture is taken out before the context goes, since a bitmap that is still selected
    // cannot be deleted by its owner.
    SelectObject(dc, previous);
    DeleteDC(dc);
    return view;
}

// The button-face colour for the duration of a test, the old one restored after.
class TFaceColor {
public:
    // The initialiser reads the old colour before the body sets the new one. SetSysColors changes
    // the whole session, not just this process, so the old value must be kept.
    explicit TFaceColor(COLORREF face) : saved_(GetSysColor(COLOR_BTNFACE)) { Set(face); }
    // Also runs when an ASSERT leaves the test early.
    ~TFaceColor() { Set(saved_); }
    TFaceColor(const TFaceColor&) = delete;
    TFaceColor& operator=(const TFaceColor&) = delete;
    // Static, so that a test can change the colour again while its guard still holds the value
    // from before the test.
    static void Set(COLORREF face) {
        const INT element = COLOR_BTNFACE;
        SetSysColors(1, &element, &face);
    }

private:
    COLORREF saved_;
};

class AboutDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PrepareControls(); }  // the dialog class among them

    // The view was read with the dialog open, but it is returned after ShowAboutDialog has ended.
    TAboutView OpenAndRead() {
        return ReadDialog<TAboutView>([] { ShowAboutDialog(nullptr); }, Caption, Read);
    }
};

TEST_F(AboutDialogTest, ShowsTitleVersionAuthorAndThePictureTintedToTheFace) {
    TFaceColor face(RGB(192, 192, 192));
    const TAboutView view = OpenAndRead();
    EXPECT_EQ(view.Title, ProgramTitle);
    EXPECT_EQ(view.Version, ProgramVersion);
    EXPECT_NE(view.Author.find("Orvo"), std::string::npos) << view.Author;
    ASSERT_TRUE(view.Picture);
    EXPECT_EQ(view.Section.dsBm.bmWidth, 74);
    EXPECT_EQ(view.Section.dsBm.bmHeight, 80);
    EXPECT_EQ(view.Section.dsBm.bmBitsPixel, 8) << "the tint works on the colour table";
    EXPECT_EQ(Rgb(view.Colors[255]), (TRgb{192, 192, 192}));
    // The tint scales each grey by face / 255 and drops the fraction: 252 * 192 / 255 is 189.7, so
    // 189.
    EXPECT_EQ(Rgb(view.Colors[252]), (TRgb{189, 189, 189})) << "the background";
    EXPECT_EQ(Rgb(view.Colors[0]), (TRgb{0, 0, 0}));
    // GetObjectType gives 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(view.Picture), 0u) << "the tinted picture outlived the dialog";
}

TEST_F(AboutDialogTest, ANewFaceColourTintsTheNextOpening) {
    TFaceColor face(RGB(192, 192, 192));
    const TAboutView grey = OpenAndRead();
    // Set is called directly rather than through a second guard, so the first one still restores
    // the original colour.
    TFaceColor::Set(RGB(236, 233, 216));
    const TAboutView beige = OpenAndRead();
    EXPECT_EQ(Rgb(grey.Colors[128]), (TRgb{96, 96, 96}));
    // Each channel scales on its own from grey 128: 236 gives 118.5, 233 gives 117.0 (just under)
    // and 216 gives 108.4, all cut to whole numbers.
    EXPECT_EQ(Rgb(beige.Colors[128]), (TRgb{118, 116, 108}));
    EXPECT_EQ(Rgb(beige.Colors[255]), (TRgb{236, 233, 216}));
}

TEST_F(AboutDialogTest, OkEnterEscAndTheCloseBoxEndItWithZero) {
    for (const TStep& way : ClosingWays(Caption)) {
        SCOPED_TRACE(way.Name);
        // DialogBoxParamA returns -1 when it cannot create the dialog, so a zero has to come from
        // the dialog's own end.
        INT_PTR result = -1;
        RunWithSteps(
            [&] {
                result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), nullptr,
                                         AboutDialogProc, 0);
            },
            {way}, 3000);
        EXPECT_EQ(result, 0);
    }
}

// Bitmap 1 as the resource compiler stored it: the tint needs its grey ramp.
TEST(AboutResources, DrivePictureIsAnEightBitGreyRampOnEntry252) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDB_DRIVE), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    ASSERT_TRUE(found);
    // A bitmap resource has no file header: its data begins with the BITMAPINFO.
    const auto* info = static_cast<const BITMAPINFO*>(LockResource(LoadResource(module, found)));
    const BITMAPINFOHEADER& header = info->bmiHeader;
    EXPECT_EQ(header.biWidth, 74);
    EXPECT_EQ(header.biHeight, 80) << "positive: bottom-up";
    EXPECT_EQ(header.biBitCount, 8);
    EXPECT_EQ(header.biCompression, DWORD(BI_RGB));
    // At 8 bits a count of zero means the full 256 entries. Either way the pixels start right
    // after entry 255, which the pointer below relies on.
    ASSERT_TRUE(header.biClrUsed == 0 || header.biClrUsed == 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(Rgb(info->bmiColors[i]), (TRgb{i, i, i})) << "entry " << i;
    const BYTE* pixels = reinterpret_cast<const BYTE*>(info->bmiColors + 256);
    // Rows are padded to a multiple of four bytes: 74 becomes 77 / 4 * 4 = 76.
    const int stride = (74 + 3) / 4 * 4;
    EXPECT_EQ(pixels[0], 252) << "the bottom-left corner is background";
    // Rows run bottom-up, so row 79 is the top one and column 73 its last pixel.
    EXPECT_EQ(pixels[79 * stride + 73], 252) << "and so is the top-right one";
    int dark = 0;
    // The sum takes in the two padding bytes of each row. They are 160 in all, so they cannot
    // reach the 300 by themselves.
    for (int i = 0; i < 80 * stride; ++i) dark += pixels[i] < 128;
    EXPECT_GT(dark, 300) << "a drawing, not a blank";
}

}  // namespace
