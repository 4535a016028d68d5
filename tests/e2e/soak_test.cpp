// A short soak of the real program: a few hundred mixed actions and a few
// dozen opens of valid and bad files; tools/soak.sh runs the long one.
#include "soak.h"

#include <gtest/gtest.h>

#include <iostream>

#include "test_support.h"

namespace {

TEST(Soak, ShortSessionKeepsWorkingAndEndsCleanly) {
    DeleteConfigKey();
    TTempDir dir;
    TSoakOptions options;
    options.Folder = dir.File("soak");
    options.Actions = 400;
    options.Opens = 24;
    options.WarmUpActions = 100;
    options.LogRecords = 20000;
    const TSoakReport report = RunSoak(options);
    std::cout << SoakReportText(options, report);
    EXPECT_TRUE(report.Failures.empty());
    EXPECT_EQ(report.Actions, options.Actions);
    EXPECT_EQ(report.Opens, options.Opens);
    EXPECT_EQ(report.ExitCode, 0u);
    DeleteConfigKey();
}

}  // namespace
