// The terms dialog from the program's own resources, driven from a timer.
#include <gtest/gtest.h>
#include <richedit.h>

#include <cstdlib>
#include <string>

#include "terms_dialog.h"
#include "info_dialog_steps.h"
#include "resource_ids.h"

namespace {

// Opens the real terms dialog, takes a snapshot of it from inside its modal loop, and checks the
// snapshot after it has closed. Read fills a TTermsView while the window exists, and the Expect
// functions then work on that copy alone. The fixture registers the dialog's window class before
// each case and unregisters it afterwards. Other tests look at the class itself and at the icon
// and RTF document in the module's resources, without opening the dialog.
const char* const Caption = "Антилицензия";
const std::string Title = "Антилицензия на «Просмотр логов ZELK», редакция 1.3";

// GetModuleHandle neither loads the library nor adds a reference, so asking does not change the
// answer; null means it is not loaded.
HMODULE RichEditModule() { return GetModuleHandleA("riched32.dll"); }

// What a reader of the open dialog sees.
struct TTermsView {
    bool LibraryLoaded = false;
    bool Foreground = false;  // another program's window may take the activation, and the focus with it
    bool FocusOnOk = false;
    std::string Text;
    CHARRANGE Selection = {-2, -2};
    LRESULT FirstVisibleLine = -1;
    LRESULT LineCount = 0;
    RECT Client = {}, Format = {};
    // Both start as the opposite of what is expected, for the same reason.
    bool TitleBold = false, ClauseBold = true;
};

// Whether the characters [from, to) of the control are bold (changes the selection).
bool IsBold(HWND text, LONG from, LONG to) {
    CHARRANGE range = {from, to};
    SendMessageA(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMATA format = {};
    format.cbSize = sizeof format;
    SendMessageA(text, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    // The mask has CFM_BOLD only when the whole range agrees, so partly bold text counts as not
    // bold.
    return (format.dwMask & CFM_BOLD) && (format.dwEffects & CFE_BOLD);
}

// Searches the whole text, as a cpMax of -1 means its end. Gives the character position, or -1
// when the text is not found.
LONG Find(HWND text, const char* what) {
    FINDTEXTA find = {{0, -1}, what};
    return LONG(SendMessageA(text, EM_FINDTEXT, FR_DOWN, reinterpret_cast<LPARAM>(&find)));
}

// Runs while the dialog is open. The order matters: selection and scroll position are taken as the
// dialog left them, before the bold checks select text of their own.
TTermsView Read(HWND dialog) {
    TTermsView view;
    HWND text = GetDlgItem(dialog, IDC_TERMS_TEXT);
    view.LibraryLoaded = RichEditModule() != nullptr;
    view.Foreground = GetForegroundWindow() == dialog;
    view.FocusOnOk = GetFocus() == GetDlgItem(dialog, IDOK);
    // One more than the length for the terminating NUL, then cut to what was really copied, since
    // the reported length may be larger.
    std::string buffer(size_t(GetWindowTextLengthA(text)) + 1, '\0');
    buffer.resize(size_t(GetWindowTextA(text, &buffer[0], int(buffer.size()))));
    view.Text = buffer;
    SendMessageA(text, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&view.Selection));
    view.FirstVisibleLine = SendMessageA(text, EM_GETFIRSTVISIBLELINE, 0, 0);
    view.LineCount = SendMessageA(text, EM_GETLINECOUNT, 0, 0);
    GetClientRect(text, &view.Client);
    SendMessageA(text, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&view.Format));
    // Last: these move the selection.
    view.TitleBold = IsBold(text, 0, 12);
    const LONG clause = Find(text, "2.1.1.");
    // A missing clause counts as bold, so the check that it is not bold fails instead of passing
    // on text that is not there.
    view.ClauseBold = clause < 0 || IsBold(text, clause, clause + 20);
    return view;
}

class TermsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(RegisterTermsDialogClass()); }
    void TearDown() override { UnregisterTermsDialogClass(); }

    // Opens the dialog, reads it, closes it with OK.
    TTermsView OpenAndRead() {
        return ReadDialog<TTermsView>([] { ShowTermsDialog(nullptr); }, Caption, Read);
    }
};

void ExpectShownAsADocument(const TTermsView& view) {
    EXPECT_EQ(view.Text.substr(0, Title.size()), Title) << "the document's title comes first";
    EXPECT_NE(view.Text.find("2.1.1. запускать программу"), std::string::npos) << "numbered sub-clauses";
    EXPECT_EQ(view.Text.find("\\rtf"), std::string::npos) << "the RTF source is shown, not the document";
    EXPECT_EQ(view.Text.find("\\par"), std::string::npos);
    EXPECT_TRUE(view.TitleBold);
    EXPECT_FALSE(view.ClauseBold);
    EXPECT_GT(view.LineCount, 25);
}

void ExpectAtTheTopWithNothingSelected(const TTermsView& view) {
    EXPECT_EQ(view.FirstVisibleLine, 0);
    EXPECT_EQ(view.Selection.cpMin, view.Selection.cpMax)
        << "a selection of " << view.Selection.cpMin << ".." << view.Selection.cpMax;
    if (view.Foreground) {
        EXPECT_TRUE(view.FocusOnOk) << "the first tab stop";
    }
}

// A bordered rich edit reads its rectangle back a pixel off what was set.
void ExpectTenPixelMargin(const TTermsView& view) {
    // The formatting rectangle is in client coordinates, so a margin of ten moves left and top by
    // +10 and right and bottom by -10.
    const LONG expected[] = {view.Client.left + 10, view.Client.top + 10, view.Client.right - 10,
                             view.Client.bottom - 10};
    const LONG actual[] = {view.Format.left, view.Format.top, view.Format.right, view.Format.bottom};
    for (int side = 0; side < 4; ++side)
        EXPECT_LE(std::abs(actual[side] - expected[side]), 1)
            << "side " << side << ": " << actual[side] << " for " << expected[side];
}

TEST_F(TermsDialogTest, ShowsTheDocumentFormattedAtTheTopWithATenPixelMargin) {
    // Must hold before the opening: only then does finding the library inside the dialog show that
    // the dialog loaded it, and its absence afterwards that it was released.
    ASSERT_EQ(RichEditModule(), nullptr) << "loaded before the dialog";
    const TTermsView view = OpenAndRead();
    EXPECT_TRUE(view.LibraryLoaded);
    ExpectShownAsADocument(view);
    ExpectAtTheTopWithNothingSelected(view);
    ExpectTenPixelMargin(view);
    EXPECT_EQ(RichEditModule(), nullptr) << "still loaded after the dialog";
}

TEST_F(TermsDialogTest, ASecondOpeningShowsTheSameDocumentTheSameWay) {
    const TTermsView first = OpenAndRead();
    const TTermsView second = OpenAndRead();
    EXPECT_EQ(second.Text, first.Text);
    ExpectShownAsADocument(second);
    ExpectAtTheTopWithNothingSelected(second);
    ExpectTenPixelMargin(second);
    EXPECT_EQ(RichEditModule(), nullptr);
}

TEST_F(TermsDialogTest, ClosesByOkEnterEscAndTheCloseBox) {
    for (const TStep& way : ClosingWays(Caption)) {
        SCOPED_TRACE(way.Name);
        // The dialog is opened anew for each way, because each one ends it. The run returns only
        // if that way really closes the dialog.
        RunWithSteps([] { ShowTermsDialog(nullptr); }, {way}, 3000);
    }
}

TEST_F(TermsDialogTest, ClassIsADialogClassWithTheCopyleftIcon) {
    HINSTANCE module = GetModuleHandleA(nullptr);
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExA(module, TERMS_DIALOG_CLASS, &info));
    EXPECT_EQ(info.lpfnWndProc, DefDlgProcA);
    EXPECT_EQ(info.style, 0u);
    EXPECT_EQ(info.cbClsExtra, 0);
    // DefDlgProc keeps the dialog's state in these extra bytes, so a class that uses it must
    // reserve at least this many.
    EXPECT_EQ(info.cbWndExtra, DLGWINDOWEXTRA);
    // A class may name a system colour in place of a brush, as the colour's index plus one.
    EXPECT_EQ(info.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // LoadIcon returns a shared handle for the same resource, so the handles can be compared
    // directly.
    EXPECT_EQ(info.hIcon, LoadIconA(module, "COPYLEFT"));
    EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(info.lpszMenuName, nullptr);

    EXPECT_FALSE(RegisterTermsDialogClass()) << "a second registration must fail, so that start-up can end";
    UnregisterTermsDialogClass();
    EXPECT_FALSE(GetClassInfoExA(module, TERMS_DIALOG_CLASS, &info));
    // Registered again, so that TearDown finds the class it expects to remove.
    ASSERT_TRUE(RegisterTermsDialogClass());
}

// The icon group as the resource compiler stored it: one monochrome image per size.
TEST(TermsResources, CopyleftIconIsMonochromeIn16And32Pixels) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC group = FindResourceA(module, "COPYLEFT", MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_TRUE(group);
    const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    // The group starts with three words: reserved, type and the number of images, the last at
    // offset 4.
    const WORD count = *reinterpret_cast<const WORD*>(bytes + 4);
    ASSERT_EQ(count, 2);
    for (int i = 0; i < count; ++i) {
        // Entries of 14 bytes follow the 6-byte header, so the second starts at 20. Width and
        // height are its first two bytes, and the bit depth is the word at offset 6.
        const BYTE* entry = bytes + 6 + 14 * i;
        const int size = i == 0 ? 16 : 32;
        EXPECT_EQ(entry[0], size);
        EXPECT_EQ(entry[1], size);
        EXPECT_EQ(*reinterpret_cast<const WORD*>(entry + 6), 1) << "bits per pixel of the " << size << " image";
        HICON icon = static_cast<HICON>(LoadImageA(module, "COPYLEFT", IMAGE_ICON, size, size, 0));
        ASSERT_TRUE(icon);
        ICONINFO iconInfo = {};
        ASSERT_TRUE(GetIconInfo(icon, &iconInfo));
        BITMAP mask = {};
        GetObjectA(iconInfo.hbmMask, sizeof mask, &mask);
        // Only the width is compared: a monochrome icon keeps both its masks in this one bitmap,
        // one above the other, so the height is doubled.
        EXPECT_EQ(mask.bmWidth, size);
        // Null for a monochrome icon. GetIconInfo made these bitmaps for the caller, and
        // DestroyIcon does not free them.
        if (iconInfo.hbmColor) DeleteObject(iconInfo.hbmColor);
        DeleteObject(iconInfo.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(TermsResources, DocumentIsRtfOfAboutTwoThousandBytes) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC document = FindResourceA(module, "ANTILICENSE", "RTF");
    ASSERT_TRUE(document);
    const DWORD size = SizeofResource(module, document);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, document)));
    // A resource has no terminating NUL, so the length is given.
    EXPECT_EQ(std::string(bytes, 5), "{\\rtf");
    EXPECT_GT(size, 1500u);
    EXPECT_LT(size, 2500u);
}

}  // namespace
