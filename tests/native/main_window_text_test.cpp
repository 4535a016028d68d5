#include "main_window_text.h"

#include <gtest/gtest.h>

#include "program_info.h"

namespace {

TEST(FileNamePart, TakesTheTextAfterTheLastBackslashOrColon) {
    const struct { const char* path; const char* name; } cases[] = {
        {"D:\\logs\\scan1.bin", "scan1.bin"}, {"scan1.bin", "scan1.bin"}, {"D:scan.bin", "scan.bin"},
        {"\\\\server\\share\\a.bin", "a.bin"}, {"C:\\dir\\", ""}, {"a/b/c.bin", "a/b/c.bin"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
}

TEST(MainWindowCaption, NamesTheLogThenTheProgram) {
    EXPECT_EQ(MainWindowCaption("D:\\logs\\scan1.bin"), std::string("scan1.bin - ") + ProgramTitle);
}

}  // namespace
