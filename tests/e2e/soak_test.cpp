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
    // A log large enough, on one thread, that opens, settings and the other
    // actions often come while its pass is running.
    options.LogRecords = 4000000;
    SetEnvironmentVariableA("ZELK_THREADS", "1");
    const TSoakReport report = RunSoak(options);
    std::cout << SoakReportText(options, report);
    EXPECT_TRUE(report.Failures.empty());
    EXPECT_EQ(report.Actions, options.Actions);
    EXPECT_EQ(report.Opens, options.Opens);
    EXPECT_EQ(report.ExitCode, 0u);
    EXPECT_GT(report.ByKind.count("during the pass"), 0u) << "no action met a pass in flight";
    SetEnvironmentVariableA("ZELK_THREADS", nullptr);
    DeleteConfigKey();
}

}  // namespace
