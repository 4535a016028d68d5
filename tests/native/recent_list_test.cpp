/*
 * Checks the list of recent logs, its order, limit and case-blind matching of paths, and the menu
 * text of its entries.
 */
#include "recent_list.h"

#include <gtest/gtest.h>

namespace {

TEST(RecentLogs, NewestFirstEachOnceAtMostEight) {
    TRecentLogs logs;
    // Ten pushes into eight places drop the two oldest, leaving 10 down to 3.
    for (int i = 1; i <= 10; ++i) PushRecentLog(logs, "C:\\l\\" + std::to_string(i) + ".bin");
    ASSERT_EQ(logs.size(), MaxRecentLogs);
    EXPECT_EQ(logs.front(), "C:\\l\\10.bin");
    EXPECT_EQ(logs.back(), "C:\\l\\3.bin");

    PushRecentLog(logs, "c:\\L\\5.BIN");  // the same file in another case moves up, named anew
    ASSERT_EQ(logs.size(), MaxRecentLogs);
    EXPECT_EQ(logs.front(), "c:\\L\\5.BIN");
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "C:\\l\\5.bin"), 0);
    EXPECT_EQ(logs.back(), "C:\\l\\3.bin");

    // Finds the entry although it now stands as c:\L\5.BIN; removing an absent path changes
    // nothing.
    RemoveRecentLog(logs, "C:\\l\\5.bin");
    RemoveRecentLog(logs, "C:\\l\\absent.bin");
    EXPECT_EQ(logs.size(), MaxRecentLogs - 1);
    EXPECT_EQ(logs.front(), "C:\\l\\10.bin");
}

TEST(RecentLogs, MenuTextNumbersTheEntryAndKeepsAmpersands) {
    EXPECT_EQ(RecentItemText(0, "C:\\logs\\disk.bin"), "&1 C:\\logs\\disk.bin");
    EXPECT_EQ(RecentItemText(7, "D:\\R&D\\a.bin"), "&8 D:\\R&&D\\a.bin");
}

}  // namespace
