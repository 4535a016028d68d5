// The tool's mapped log: a file that shrinks under it, a fault inside its
// mapping and outside every one, and which names are the log itself.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "errors.h"
#include "log_file.h"
#include "log_views.h"
#include "zelkstat_fixture.h"

namespace {

std::string ReadFailed(const std::string& path) { return "Не удалось прочитать файл \"" + path + "\""; }

// The records lie unaligned after the header: read as bytes.
int64_t LbaOf(const TScanRecord* record) {
    TScanRecord copy;
    std::memcpy(&copy, record, sizeof copy);
    return copy.Lba;
}

// Enough records for a few pages.
std::string WriteLongLog(const TScratchDir& dir, const std::string& name) {
    std::vector<int64_t> lbas, times;
    for (int64_t i = 0; i < 4096; ++i) {
        lbas.push_back(i * 256);
        times.push_back(1000 + i);
    }
    return WriteLog(dir, name, Records(lbas, times));
}

TEST(LogFileTest, AShrunkLogReadsAsZerosInItsLastPageAndIsRefusedBeforeAnyOutput) {
    TScratchDir dir;
    const std::string path = WriteLongLog(dir, "scan.bin");
    TLogFile file(path);
    EXPECT_NO_THROW(file.CheckWhole());
    const int32_t kept = file.Log().Count - 10;
    ASSERT_EQ(truncate(path.c_str(), off_t(reinterpret_cast<const uint8_t*>(file.Log().Records + kept) -
                                           reinterpret_cast<const uint8_t*>(file.Log().Records) + 4)),
              0);
    // What a pass would have seen: zeros, not the records, past the new end.
    EXPECT_EQ(LbaOf(file.Log().Records + kept + 1), 0);
    try {
        file.CheckWhole();
        ADD_FAILURE() << "a shorter log passed";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), ReadFailed(path) + "\n" + LogShrankText);
    }
}

// A fault ends the process: each case in a process of its own.
class LogFaultTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(LogFaultTest, AFaultInsideALogEndsWithTheReadFailureAndExitCodeTwo) {
    TScratchDir dir;
    const std::string path = WriteLongLog(dir, "scan.bin");
    EXPECT_EXIT(
        {
            TLogFile file(path);
            if (truncate(path.c_str(), 4) != 0) std::abort();
            // Pages past the new end fault.
            volatile int64_t lba = LbaOf(file.Log().Records + file.Log().Count - 1);
            (void)lba;
        },
        // The child makes a folder of its own: any path.
        ::testing::ExitedWithCode(2), "Не удалось прочитать файл \"[^\"]*/scan.bin\"\n" + std::string(LogShrankText));
}

TEST_F(LogFaultTest, AFaultOutsideEveryLogIsNoReadFailure) {
    TScratchDir dir;
    const std::string path = WriteLongLog(dir, "scan.bin");
    // The sanitizer's report, or the signal's default action: not the reporter's exit.
    const auto notTheReporter = [](int status) {
        return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2);
    };
    EXPECT_EXIT(
        {
            TLogFile file(path);
            const long page = sysconf(_SC_PAGESIZE);
            void* guarded = mmap(nullptr, size_t(page), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            volatile char byte = *static_cast<volatile char*>(guarded);
            (void)byte;
            _exit(0);
        },
        notTheReporter, "");
}

TEST(LogFileTest, TheLogIsItselfUnderAnyNameButNoCopyIs) {
    TScratchDir dir;
    const std::string path = WriteLongLog(dir, "scan.bin");
    const std::string copy = WriteLongLog(dir, "copy.bin");
    ASSERT_EQ(link(path.c_str(), dir.File("hard.bin").c_str()), 0);
    ASSERT_EQ(symlink("scan.bin", dir.File("soft.bin").c_str()), 0);
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    TLogFile file(path);
    for (const std::string& name : {path, dir.File("hard.bin"), dir.File("soft.bin"), dir.File("sub/../scan.bin")})
        EXPECT_TRUE(file.IsAt(name)) << name;
    for (const std::string& name : {copy, dir.File("missing.bin"), dir.File("sub")}) EXPECT_FALSE(file.IsAt(name)) << name;
}

}  // namespace
