// The files made by the shared library are the command's own bytes, and a
// progress that throws stops the work between its steps.
#include "log_exports.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "log_file.h"
#include "zelkstat_fixture.h"

namespace {

// A type of the test's own, so that EXPECT_THROW cannot mistake some other error for the stop it
// asked for.
struct TStopped {};

class LogExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<int64_t> lbas, times;
        for (int i = 0; i < 300; ++i) {
            lbas.push_back(63 + 256 * int64_t(i));
            // The first test wins where both match: record 190 is 5 modulo 37 and 3 modulo 11, and
            // gets 700000. Both slow times are over the 50 ms limit used below, and 900 is not.
            times.push_back(i % 37 == 5 ? 700000 : i % 11 == 3 ? 60000 : 900);
        }
        path_ = WriteLog(dir_, "disk.bin", Records(lbas, times), "Disk");
    }
    // Gives back stdout, of use to the slow list alone; map and report leave their result in the
    // file named by -o. A failing exit code is reported but does not stop the test.
    std::string Run(const std::vector<std::string>& arguments) {
        const TToolRun run = RunTool(arguments);
        EXPECT_EQ(run.Code, 0) << run.Err;
        return run.Out;
    }
    TScratchDir dir_;
    std::string path_;
};

// Collects the list in a string. The inner block ends the writer before text is returned, so
// anything it passes on while closing is included; text is declared outside because the writer's
// callback refers to it.
std::string SlowList(const TLog& log, const TSlowListOptions& options) {
    std::string text;
    {
        TTextOut out([&](const std::string& piece) { text += piece; });
        WriteSlowList(log, options, out);
    }
    return text;
}

TEST_F(LogExportsTest, TheLibrarysBytesAreTheCommandsBytes) {
    const TLogFile file(path_);
    TMapPlan plan;
    std::string reason;
    ASSERT_TRUE(PlanCheckedMap(file.Log().Count, DefaultMapWidth, 0, plan, reason));

    Run({"map", path_, "-o", dir_.File("map.png")});
    EXPECT_EQ(SurfaceMapPng(file.Log(), plan, TCategoryScheme(), 1), ReadBytes(dir_.File("map.png")));
    Run({"report", path_, "-o", dir_.File("report.html")});
    EXPECT_EQ(ReportHtml(file.Log(), plan, TCategoryScheme(), 3), ReadBytes(dir_.File("report.html")));

    const struct { const char* format; TSlowFormat list; } formats[] = {
        {"text", TSlowFormat::Text}, {"csv", TSlowFormat::Csv}, {"json", TSlowFormat::Json},
        {"badblocks", TSlowFormat::BadBlocks}};
    for (const auto& f : formats) {
        TSlowListOptions options;
        // In microseconds, where the command's --over takes milliseconds: 50000 here is "50"
        // there.
        options.Over = 50000;
        options.Format = f.list;
        options.FsBlockSize = 1024;
        EXPECT_EQ(SlowList(file.Log(), options),
                  Run({"slow", path_, "--over", "50", "--format", f.format, "--fs-block-size", "1024"}))
            << f.format;
    }
}

TEST_F(LogExportsTest, AProgressThatThrowsStopsBeforeTheNextStep) {
    const TLogFile file(path_);
    TMapPlan plan = PlanMap(file.Log().Count, DefaultMapWidth, 0);
    // One run for each of the steps 0 to 4. As last is set before the throw, its being equal to
    // stopAt shows that no later step was announced.
    for (int stopAt = 0; stopAt < 5; ++stopAt) {
        int last = -1;
        const auto progress = [&](int step, int steps) {
            EXPECT_EQ(steps, 5);
            last = step;
            if (step == stopAt) throw TStopped{};
        };
        EXPECT_THROW(ReportHtml(file.Log(), plan, TCategoryScheme(), 1, progress), TStopped);
        EXPECT_EQ(last, stopAt);
    }
}

TEST_F(LogExportsTest, ABadBlockListsStepsRiseWithItsIntervals) {
    const TLogFile file(path_);
    TSlowListOptions options;
    options.Over = 50000;
    options.Format = TSlowFormat::BadBlocks;
    std::vector<int> steps;
    std::string text;
    {
        TTextOut out([&](const std::string& piece) { text += piece; });
        WriteSlowList(file.Log(), options, out, [&](int step, int of) {
            // Steps run from 0 to 100, hence 101 of them.
            EXPECT_EQ(of, 101);
            steps.push_back(step);
        });
    }
    // An ASSERT, as the next lines index the first two steps. Steps may repeat, since is_sorted
    // accepts equal neighbours.
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[0], 0);
    EXPECT_EQ(steps[1], 1) << "the intervals found";
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_LE(steps.back(), 100);
    EXPECT_FALSE(text.empty());
}

// A leading zero does not mean octal: "0512" is taken, though octal 512 would be 330, no power of
// two. Seven digits are refused even where the value would fit. Only the verdict is checked, not
// the number stored in bytes.
TEST(BlockSizeText, PowersOfTwoFrom256To65536) {
    const struct { const char* text; bool ok; } cases[] = {
        {"256", true}, {"4096", true}, {"65536", true}, {"128", false}, {"131072", false},
        {"1000", false}, {"", false}, {"4k", false}, {"-512", false}, {"0512", true}, {"0000512", false}};
    for (const auto& c : cases) {
        uint32_t bytes = 0;
        EXPECT_EQ(ParseBlockSizeText(c.text, bytes), c.ok) << c.text;
    }
}

}  // namespace
