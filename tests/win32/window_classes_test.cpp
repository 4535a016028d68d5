// Registration of the four window classes.
#include <gtest/gtest.h>

#include <string>

#include "category_resources.h"
#include "control_fixture.h"
#include "shared_resources.h"
#include "sys_error.h"
#include "test_support.h"
#include "vararuvido_ctls.h"

namespace {

const char* const ClassNames[] = {VIEW_CLASS, COLORBOX_CLASS, SCALEVIEW_CLASS, DIALOG_CLASS};

// The lookup fails for a name that is not registered under this module, and that failure is the
// answer.
bool IsRegistered(const char* name) {
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    return GetClassInfoExA(GetModuleHandleA(nullptr), name, &info) != 0;
}

// Each test starts and ends with these classes unregistered, since a class stays registered for
// the whole process and would make the next registration of its name fail.
class WindowClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first brush stands for the whole set: if it is there, the shared handles were loaded
        // before and are not loaded again.
        if (!CategoryResources.Brushes[0]) LoadSharedResources();
        UnregisterAll();
    }
    void TearDown() override { UnregisterAll(); }
    static void UnregisterAll() {
        // Unregistering a name that is not registered merely fails, so the result is ignored.
        for (const char* name : ClassNames) UnregisterClassA(name, GetModuleHandleA(nullptr));
        UnregisterClassA(LATENCYGRAPH_CLASS, GetModuleHandleA(nullptr));
    }
};

TEST_F(WindowClassesTest, FourClassesWithTheirExtraBytesCursorsAndBackgrounds) {
    RegisterWindowClasses();
    struct TExpected {
        const char* Name;
        int Extra;
        HICON Icon;
        HCURSOR Cursor;
        HBRUSH Background;
    };
    // The extra bytes are one pointer-sized slot, 4 bytes in a 32-bit build and 8 in a 64-bit one.
    // A class background may be a system colour number plus one in place of a brush handle, hence
    // the cast.
    const TExpected expected[] = {
        {VIEW_CLASS, int(sizeof(LONG_PTR)), nullptr, ViewCursor(), BlackBrush()},
        {COLORBOX_CLASS, int(sizeof(LONG_PTR)), nullptr, HandCursor(), nullptr},
        {SCALEVIEW_CLASS, int(sizeof(LONG_PTR)), nullptr, ArrowCursor(), BlackBrush()},
        {DIALOG_CLASS, DLGWINDOWEXTRA, MainIcon(), ArrowCursor(), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)},
    };
    for (const TExpected& e : expected) {
        SCOPED_TRACE(e.Name);
        WNDCLASSEXA info = {};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), e.Name, &info));
        // 0x20 is CS_OWNDC, 0x2 CS_HREDRAW and 0x1 CS_VREDRAW; CS_DBLCLKS, 0x8, must be absent.
        EXPECT_EQ(info.style, 0x23u) << "own DC and redraws, no double clicks";
        EXPECT_EQ(info.cbClsExtra, 0);
        EXPECT_EQ(info.cbWndExtra, e.Extra);
        EXPECT_EQ(info.hIcon, e.Icon);
        EXPECT_EQ(info.hCursor, e.Cursor);
        EXPECT_EQ(info.hbrBackground, e.Background);
        EXPECT_EQ(info.lpszMenuName, nullptr);
    }
    if (sizeof(void*) == 4) {
        EXPECT_EQ(sizeof(LONG_PTR), 4u);
    }
    WNDCLASSEXA view = {};
    view.cbSize = sizeof view;
    GetClassInfoExA(GetModuleHandleA(nullptr), VIEW_CLASS, &view);
    EXPECT_EQ(view.lpfnWndProc, ViewWndProc);
}

TEST_F(WindowClassesTest, CursorsOfTheMapAndTheBoxesAreMonochromeThirtyTwoPixelsSquare) {
    struct TCase {
        HCURSOR Cursor;
        DWORD HotX, HotY;
    };
    for (const TCase& c : {TCase{ViewCursor(), 15, 15}, TCase{HandCursor(), 13, 6}}) {
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(c.Cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, c.HotX);
        EXPECT_EQ(info.yHotspot, c.HotY);
        // Without a colour bitmap the mask is twice the cursor's height, the AND half above the
        // XOR half, so 32 rows become 64 below.
        EXPECT_EQ(info.hbmColor, nullptr) << "monochrome: the mask holds both halves";
        BITMAP mask = {};
        GetObjectA(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(mask.bmWidth, 32);
        EXPECT_EQ(mask.bmHeight, 64);
        EXPECT_EQ(mask.bmBitsPixel, 1);
        // GetIconInfo makes new bitmaps that the caller must delete; the cursor itself is shared
        // and stays.
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
    }
}

TEST_F(WindowClassesTest, ATakenNameIsNamedInTheErrorAndStopsTheLaterClasses) {
    // ClassNames must be in the order of registration. With taken = 2, the first two classes get
    // registered, the third is the squatter's and the fourth is never reached, so exactly the
    // names with i <= 2 exist.
    for (int taken = 0; taken < 4; ++taken) {
        SCOPED_TRACE(ClassNames[taken]);
        WNDCLASSEXA squatter = {};
        squatter.cbSize = sizeof squatter;
        squatter.lpfnWndProc = DefWindowProcA;
        squatter.hInstance = GetModuleHandleA(nullptr);
        squatter.lpszClassName = ClassNames[taken];
        ASSERT_TRUE(RegisterClassExA(&squatter));
        try {
            RegisterWindowClasses();
            // ADD_FAILURE does not return, so the checks and the clean-up below still run.
            ADD_FAILURE() << "no error";
        } catch (const ESysError& error) {
            EXPECT_EQ(error.Message(), std::string("Не удалось зарегистрировать оконный класс \"") + ClassNames[taken] +
                                           "\"\r\n" + SystemMessage(ERROR_CLASS_ALREADY_EXISTS));
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ(IsRegistered(ClassNames[i]), i <= taken) << ClassNames[i];
        // A squatter left here would stop the next pass at the wrong class.
        UnregisterAll();
    }
}

}  // namespace
