// Following a log that a writer of the same prefix appends to.
#include "log_follower.h"

#include <gtest/gtest.h>

#include <vector>

#include "categories.h"
#include "code_page_text.h"
#include "mapped_file.h"
#include "sample_log.h"
#include "scan_log_loader.h"
#include "sys_error.h"
#include "test_support.h"

namespace {

// Plays a scanner and its reader on one temporary file. finished_ holds the complete log in
// memory; the file starts as its header and first 100 records, the tests lengthen it through
// writer_, and open_ maps it meanwhile. Times are handed to Look as plain numbers, so five idle
// seconds pass without waiting.
class LogFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        options_.RecordCount = 5000;
        finished_ = MakeSampleLog(options_);
        recordsOffset_ = size_t(SampleHeaderLength(options_));
        path_ = dir_.File("disk.bin");
        // A record takes 16 bytes. This must come before writer_ is opened, because that handle
        // shares the file for reading only and a second writer would be refused.
        WriteUpTo(recordsOffset_ + 16 * 100);
        writer_ = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(writer_, INVALID_HANDLE_VALUE);
        open_.File = std::make_unique<TMappedFile>(WideFrom(path_, CP_ACP), TWriters::Tolerated);
        ParseScanLog(open_);
    }
    void TearDown() override {
        // Releases the mapping and then the handle while dir_ still exists; Windows does not
        // delete a file that is mapped.
        open_ = {};
        if (writer_ != INVALID_HANDLE_VALUE) CloseHandle(writer_);
    }

    void WriteUpTo(size_t end) { WriteFileBytes(path_, {finished_.begin(), finished_.begin() + end}); }
    // The writer appends the finished log's bytes up to end.
    void AppendUpTo(size_t end) {
        // The current size tells how much of finished_ is already there, and the rest up to end is
        // written. An end equal to the size writes nothing; a smaller one would make the length
        // wrap, so the calls must never go backwards.
        LARGE_INTEGER size = {};
        ASSERT_TRUE(GetFileSizeEx(writer_, &size));
        SetFilePointer(writer_, 0, nullptr, FILE_END);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(writer_, finished_.data() + size.QuadPart, DWORD(end - size_t(size.QuadPart)), &written,
                              nullptr));
    }

    SampleLogOptions options_;
    std::vector<uint8_t> finished_;
    size_t recordsOffset_ = 0;
    TTempDir dir_;
    std::string path_;
    HANDLE writer_ = INVALID_HANDLE_VALUE;
    TOpenLog open_;
};

TEST_F(LogFollowerTest, TakesWholeRecordsAsTheyComeAndEndsAsTheFinishedLog) {
    TLogFollower follower(open_, 0);
    // The file as written by then: whole records and the bytes of one more.
    const struct {
        // The file's length at a look is recordsOffset_ + 16 * records + tail: {3000, 15} is 3000
        // whole records and all but one byte of the next. The file last grows at 1250, so 6249 is
        // 4999 ms idle and goes on, while 6250 is exactly 5000 and stops.
        size_t records, tail;
        int64_t time;
        int32_t taken;
        bool stopped;
    } looks[] = {
        {100, 0, 250, 100, false},  // nothing new
        {100, 7, 500, 100, false},  // a partial record waits
        {101, 0, 750, 101, false},  // its rest
        {3000, 15, 1000, 3000, false}, {5000, 0, 1250, 5000, false},
        {5000, 0, 6249, 5000, false},  {5000, 0, 6250, 5000, true},  // idle for five seconds
    };
    int stops = 0;
    for (const auto& look : looks) {
        SCOPED_TRACE(look.time);
        AppendUpTo(recordsOffset_ + 16 * look.records + look.tail);
        const TScanRecord* before = open_.Log.Records;
        bool released = false;
        // The callback has to run on the looks that gain whole records and on no others; seven
        // more bytes of a partial record must not trigger it.
        const TGrowthStep step = follower.Look(open_, look.time, [&] { released = true; });
        EXPECT_EQ(open_.Log.RecordCount, look.taken);
        EXPECT_EQ(step.Stopped, look.stopped);
        EXPECT_EQ(released, step.HasNewRecords());
        if (!step.HasNewRecords()) {
            EXPECT_EQ(open_.Log.Records, before) << "no new view without new records";
        }
        // The newest record is compared with what the sample generator gives for its index, which
        // shows that the view reaches it at the right offset.
        const int32_t last = open_.Log.RecordCount - 1;
        EXPECT_EQ(int64_t{open_.Log.Records[last].Lba}, SampleLba(last));
        EXPECT_EQ(int64_t{open_.Log.Records[last].Time}, SampleTime(options_.Seed, last));
        stops += step.Stopped;
    }
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(follower.Growing());
    // The writer lets go before the log is loaded afresh as a finished file. The handle is then
    // marked invalid so that TearDown does not close it twice.
    CloseHandle(writer_);
    writer_ = INVALID_HANDLE_VALUE;
    const TOpenLog finished = LoadScanLog(WideFrom(path_, CP_ACP));
    EXPECT_EQ(open_.Log.RecordCount, finished.Log.RecordCount);
    EXPECT_EQ(open_.Log.HeaderText, finished.Log.HeaderText);
    EXPECT_EQ(CountCategories(open_.Log.Records, open_.Log.RecordCount, DefaultBounds),
              CountCategories(finished.Log.Records, finished.Log.RecordCount, DefaultBounds));
}

TEST_F(LogFollowerTest, AStopWithAPartialTailIsACorruptLogAndKeepsTheRecords) {
    TLogFollower follower(open_, 0);
    AppendUpTo(recordsOffset_ + 16 * 200 + 3);
    EXPECT_EQ(follower.Look(open_, 250).EndOfNewRecords, 200);
    try {
        // 5250 is five seconds after the look at 250 that saw the last growth, and the three bytes
        // of record 201 are still incomplete.
        follower.Look(open_, 5250);
        FAIL() << "a partial tail was taken for a finished log";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Файл \"" + path_ +
                                       "\" повреждён, либо не является логом ZELK, либо его формат не "
                                       "поддерживается этой программой");
    }
    // The exception must leave the log usable: the 200 whole records stay, and the follower no
    // longer expects growth.
    EXPECT_EQ(open_.Log.RecordCount, 200);
    EXPECT_FALSE(follower.Growing());
}

TEST_F(LogFollowerTest, AHeaderRewrittenAtTheEndIsReadAgainWhenTheLogStops) {
    TLogFollower follower(open_, 0);
    const std::string before = open_.Log.HeaderText;
    // The scanner writes its header once more at the end, the same length, another text.
    SetFilePointer(writer_, 4, nullptr, FILE_BEGIN);
    DWORD written = 0;
    // Four bytes are overwritten at offset 4, where the header text begins, as the last checks
    // show. The file keeps its length, so the change can be noticed only from the header's
    // content.
    ASSERT_TRUE(WriteFile(writer_, "Done", 4, &written, nullptr));
    EXPECT_TRUE(follower.Look(open_, 250).HeaderChanged);
    EXPECT_EQ(open_.Log.HeaderText, before) << "a header being rewritten is read once the log stops";
    EXPECT_TRUE(follower.Look(open_, 5250).Stopped);
    EXPECT_EQ(open_.Log.HeaderText.substr(0, 4), "Done");
    EXPECT_NE(open_.Log.HeaderText, before);
}

}  // namespace
