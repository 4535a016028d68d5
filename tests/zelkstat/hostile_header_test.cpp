// A header that holds control characters: every output shows them as visible
// escapes, never raw; JSON keeps the exact text in its own escapes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "visible_controls.h"
#include "zelkstat_fixture.h"

namespace {

TEST(VisibleControlsTest, EachHiddenControlBecomesItsEscape) {
    const struct {
        std::string Text, Shown;
    } cases[] = {
        {"plain, Диск 1", "plain, Диск 1"},
        {"\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x01\x08\x0B\x0C\x1F\x7F", "\\x01\\x08\\x0B\\x0C\\x1F\\x7F"},
        {"kept:\t\r\n", "kept:\t\r\n"},
        {"\\x1B typed", "\\x1B typed"},  // text that looks like an escape stays as it is
    };
    for (const auto& c : cases) EXPECT_EQ(WithVisibleControls(c.Text), c.Shown) << c.Shown;
    EXPECT_EQ(WithVisibleControls("a\x1B", [](const std::string& e) { return "<" + e + ">"; }), "a<\\x1B>");
}

// No byte that a terminal or a page would act on, but the header's own breaks.
bool HasHiddenControl(const std::string& text) {
    for (char c : text)
        if (IsHiddenControl(static_cast<unsigned char>(c))) return true;
    return false;
}

TEST(HostileHeaderTest, EveryOutputShowsTheControlsEscaped) {
    TScratchDir dir;
    // Clear the screen, retitle the window, ring, a NUL, DEL; two lines.
    const char bytes[] = "\x1B[2J\x1B]0;x\x07 disk\0end\x7F\r\nline 2";
    const std::string header(bytes, sizeof bytes - 1);
    const std::string log = WriteLog(dir, "hostile.bin", Records({0, 8}, {100, 200}), header);

    const TToolRun text = RunTool({"summary", log});
    ASSERT_EQ(text.Code, 0) << text.Err;
    EXPECT_FALSE(HasHiddenControl(text.Out));
    EXPECT_NE(text.Out.find("Диск:\n  \\x1B[2J\\x1B]0;x\\x07 disk\\x00end\\x7F\n  line 2\n"), std::string::npos)
        << text.Out;

    const TToolRun csv = RunTool({"summary", "--format", "csv", log});
    ASSERT_EQ(csv.Code, 0) << csv.Err;
    EXPECT_FALSE(HasHiddenControl(csv.Out));
    EXPECT_NE(csv.Out.find(",\"\\x1B[2J\\x1B]0;x\\x07 disk\\x00end\\x7F\r\nline 2\",2,"), std::string::npos) << csv.Out;

    // JSON's own escapes: the exact header back; DEL is no control to JSON and stays.
    const TToolRun json = RunTool({"summary", "--format", "json", log});
    ASSERT_EQ(json.Code, 0) << json.Err;
    EXPECT_EQ(json.Out.find('\x1B'), std::string::npos);
    EXPECT_EQ(json.Out.find('\0'), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(json.Out)["header"], header);

    const std::string html = dir.File("report.html");
    const TToolRun report = RunTool({"report", log, "-o", html});
    ASSERT_EQ(report.Code, 0) << report.Err;
    const std::string page = ReadBytes(html);
    EXPECT_FALSE(HasHiddenControl(page));
    EXPECT_NE(page.find("<pre><span class=\"ctl\">\\x1B</span>[2J<span class=\"ctl\">\\x1B</span>]0;x<span "
                        "class=\"ctl\">\\x07</span> disk<span class=\"ctl\">\\x00</span>end<span "
                        "class=\"ctl\">\\x7F</span>\nline 2</pre>"),
              std::string::npos);
    EXPECT_NE(page.find(".ctl{"), std::string::npos) << "the style marks the escapes";
}

}  // namespace
