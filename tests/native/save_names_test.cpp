/*
 * Table checks of two text builders: the path for a file saved beside a log, and the line that
 * describes one block for the clipboard.
 */
#include "save_names.h"

#include <gtest/gtest.h>

#include "scan_record.h"

namespace {

TEST(SavedFilePath, TheLogsNameWithItsExtensionReplaced) {
    const struct { const char* log; const char* ending; const char* saved; } cases[] = {
        {"C:\\logs\\disk.bin", ".html", "C:\\logs\\disk.html"},
        {"C:\\logs\\disk.bin", "-slow.txt", "C:\\logs\\disk-slow.txt"},
        {"C:\\logs\\disk", ".png", "C:\\logs\\disk.png"},
        {"C:\\logs.d\\disk", ".png", "C:\\logs.d\\disk.png"},  // a dot of the folder is no extension
        {"C:\\logs\\.bin", ".png", "C:\\logs\\.bin.png"},
        {"disk.2011.bin", ".html", "disk.2011.html"},
        {"D:disk.bin", ".png", "D:disk.png"},
    };
    // Only the last extension goes, so disk.2011.bin keeps .2011; the ending is appended as given,
    // which lets "-slow.txt" extend the name itself.
    for (const auto& c : cases) EXPECT_EQ(SavedFilePath(c.log, c.ending), c.saved) << c.log;
}

TEST(BlockClipboardText, LbaAndMillisecondsWithTheUsersSeparator) {
    // Times go in as microseconds and come out with two decimals: 12340 is 12.34 ms.
    EXPECT_EQ(BlockClipboardText(123456, 12340, L","), L"LBA 123456, 12,34 мс");
    EXPECT_EQ(BlockClipboardText(0, -1000, L"."), L"LBA 0, -1.00 мс");
}

TEST(BlockClipboardText, AnUnreadableBlockIsItsReadErrorWithoutAUnit) {
    EXPECT_EQ(BlockClipboardText(123456, UnreadableBlockTime, L","), L"LBA 123456, ошибка чтения");
}

}  // namespace
