// The start-up handles and the open-file record.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <iterator>

#include "category_resources.h"
#include "open_log_dialog.h"
#include "shared_resources.h"
#include "viewer_values.h"

namespace {

// Checks the handles the program loads at start-up, the record behind its open-file box, and its
// accelerator table. The record is built and read field by field, with no box opened. The handle
// test loads everything, checks cursors, brush and labels, then frees and asks GDI whether the
// brushes are gone. HotSpotOf serves that test: GetIconInfo makes new bitmaps for its caller, so
// they are deleted here, and a null colour bitmap merely makes DeleteObject return FALSE.
std::pair<DWORD, DWORD> HotSpotOf(HCURSOR cursor) {
    ICONINFO info = {};
    GetIconInfo(cursor, &info);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return {info.xHotspot, info.yHotspot};
}

TEST(OpenLogDialog, IsSetUpForChoosingALog) {
    wchar_t FileNameBuffer[FileNameBufferSize] = {};
    const OPENFILENAMEW OpenLogDialog = OpenLogDialogRecord(nullptr, FileNameBuffer);
    // 88 bytes in the 32-bit build: the full record, as on every NT 5.0 or later.
    EXPECT_EQ(OpenLogDialog.lStructSize, DWORD(sizeof(OPENFILENAMEA)));
    if (sizeof(void*) == 4) {
        EXPECT_EQ(OpenLogDialog.lStructSize, 88u);
    }
    EXPECT_EQ(OpenLogDialog.hwndOwner, nullptr);
    // wmemcmp, since a string comparison would stop at the first NUL. The 36 characters are 13 + 6
    // + 12 + 4 with their NULs, plus the literal's own NUL that ends the list.
    EXPECT_EQ(std::wmemcmp(OpenLogDialog.lpstrFilter, L"Журналы ZELK\0*.bin\0Любые файлы\0*.*\0", 36), 0);
    EXPECT_EQ(OpenLogDialog.nFilterIndex, 1u);
    EXPECT_EQ(OpenLogDialog.lpstrFile, FileNameBuffer);
    // One less than the 1041 elements of the buffer, so the last one stays outside the length
    // given to the system.
    EXPECT_EQ(OpenLogDialog.nMaxFile, 1040u);
    EXPECT_EQ(std::size(FileNameBuffer), 1041u);
    EXPECT_STREQ(OpenLogDialog.lpstrInitialDir, L".\\");
    EXPECT_STREQ(OpenLogDialog.lpstrTitle, L"Открыть журнал");
    EXPECT_EQ(OpenLogDialog.Flags, 0x02881804u);
    EXPECT_STREQ(OpenLogDialog.lpstrDefExt, L"bin");
    EXPECT_EQ(OpenLogDialog.lpstrFileTitle, nullptr);
    EXPECT_EQ(OpenLogDialog.FlagsEx, 0u);
}

TEST(SharedResources, LoadTakesEveryHandleAndFreeReleasesTheBrushes) {
    LoadSharedResources();
    EXPECT_TRUE(AccelTable());
    EXPECT_TRUE(MainIcon());
    EXPECT_TRUE(ArrowCursor());
    EXPECT_TRUE(ViewCursor());
    EXPECT_TRUE(HandCursor());
    EXPECT_EQ(BlackBrush(), GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(HotSpotOf(ViewCursor()), (std::pair<DWORD, DWORD>{15, 15}));
    EXPECT_EQ(HotSpotOf(HandCursor()), (std::pair<DWORD, DWORD>{13, 6}));
    EXPECT_EQ(CategoryResources.Labels[5], L"больше");
    EXPECT_EQ(CategoryResources.Labels[0], L"\u22643");
    // Copied before the release, so that the check below does not depend on what
    // FreeSharedResources leaves in the array.
    HBRUSH brushes[CategoryCount];
    std::copy(std::begin(CategoryResources.Brushes), std::end(CategoryResources.Brushes), brushes);

    FreeSharedResources();
    // GetObjectType gives 0 for a handle that no longer names a GDI object.
    for (HBRUSH brush : brushes) EXPECT_EQ(GetObjectType(brush), 0u);
}

TEST(SharedResources, AcceleratorsAreTheSixteenKeysOfTheMainWindow) {
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1));
    // Room for more than 16, so that an extra key shows in the returned count instead of being cut
    // off.
    ACCEL entries[20];
    ASSERT_EQ(CopyAcceleratorTableA(table, entries, 20), 16);
    const BYTE plain = FVIRTKEY | FNOINVERT;
    const BYTE control = BYTE(plain | FCONTROL);
    const ACCEL expected[16] = {
        {control, 'O', 5000},                {control, 'S', 5001},  {control, 'G', 5160},
        {control, 'C', 5161},                {plain, VK_ESCAPE, 5005}, {plain, VK_ADD, 5100}, {plain, VK_F1, 5150},
        {BYTE(plain | FALT), VK_F1, 5200},   {plain, VK_F2, 5151},  {plain, VK_F3, 5152},
        {plain, VK_F4, 5153},                {plain, VK_F5, 5154},  {plain, VK_F6, 5155},
        {plain, VK_F9, 5199},                {plain, VK_SUBTRACT, 5101}, {BYTE(plain | FALT), 'X', 2},
    };
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(entries[i].fVirt & ~0x80, expected[i].fVirt) << i;  // 0x80 marks the last entry
        EXPECT_EQ(entries[i].key, expected[i].key) << i;
        EXPECT_EQ(entries[i].cmd, expected[i].cmd) << i;
    }
}

}  // namespace
