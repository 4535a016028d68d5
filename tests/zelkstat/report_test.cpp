// zelkstat report: one self-contained HTML file.
#include <gtest/gtest.h>

#include "html_report.h"
#include "sample_log.h"
#include "zelkstat_fixture.h"

namespace {

// Runs the report command on generated logs and searches the resulting page as text. The log is
// written first, then the tool makes the page, and a failure of either ends the test, since the
// later checks need the page. The expected counts come from the tool's own CSV summary, so the two
// outputs have to agree. The last test calls the escaping and Base64 functions directly.
TEST(ReportTest, SelfContainedWithTheCountsThePictureAndTheSlowestRanges) {
    TScratchDir dir;
    SampleLogOptions options;
    options.RecordCount = 20000;
    const std::string log = dir.File("sample.bin"), html = dir.File("report.html");
    ASSERT_TRUE(WriteSampleLog(log, options));
    const TToolRun run = RunTool({"report", log, "-o", html});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::string page = ReadBytes(html);

    // With a start position of 0, rfind can match only at the very beginning of the page.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("Накопитель: НМД-3500АС"), std::string::npos);
    for (const char* resource : {"<script", "<link", "src=\"http", "url(", "@import"})
        EXPECT_EQ(page.find(resource), std::string::npos) << resource;
    EXPECT_NE(page.find("<svg"), std::string::npos);
    const size_t image = page.find("src=\"data:image/png;base64,iVBORw0KGgo");
    EXPECT_NE(image, std::string::npos);

    const TToolRun csv = RunTool({"summary", "--format", "csv", log});
    std::vector<std::string> fields;
    // Drops the CSV's heading line and keeps what follows it.
    const std::string row = csv.Out.substr(csv.Out.find('\n') + 1);
    // The counts follow the seven fields before them (the header field is quoted, with commas).
    const size_t afterHeader = row.find("\",") + 2;
    size_t at = afterHeader;
    for (int i = 0; i < 17; ++i) {
        const size_t comma = row.find(',', at);
        fields.push_back(row.substr(at, comma - at));
        at = comma + 1;
    }
    // The counts are at every other field: 5, 7 and so on up to 15. The bracketing tags make the
    // whole cell match, so 12 is not found inside 112.
    for (int c = 0; c < 6; ++c) EXPECT_NE(page.find(">" + fields[size_t(5 + 2 * c)] + "</td>"), std::string::npos) << c;

    const size_t slowest = page.find("<table id=\"slowest\">");
    ASSERT_NE(slowest, std::string::npos);
    // Cut at the first closing tag after the heading, so that rows of other tables are not
    // counted.
    const std::string table = page.substr(slowest, page.find("</table>", slowest) - slowest);
    size_t rows = 0;
    for (size_t at = table.find("<tr>"); at != std::string::npos; at = table.find("<tr>", at + 1)) ++rows;
    EXPECT_EQ(rows, 21u);  // the head and 20 ranges
}

// The unreadable blocks' line comes only with some; with none read, the
// times' line says so and there is no slowest block.
TEST(ReportTest, UnreadableBlocksHaveTheirLineAndNoTimes) {
    const struct {
        int64_t Records, Unreadable;
        const char* Line;  // nullptr: none
        const char* Times;
    } cases[] = {
        {1000, 0, nullptr, "<p>Время, мс: минимум "},
        {1000, 10, "<p>Нечитаемых блоков: 10.</p>\n", "<p>Время, мс: минимум "},
        {1000, 1000, "<p>Нечитаемых блоков: 1000.</p>\n", "<p>Время, мс: нет прочитанных блоков.</p>\n"},
    };
    for (const auto& c : cases) {
        TScratchDir dir;
        SampleLogOptions options;
        options.RecordCount = c.Records;
        options.Unreadable = c.Unreadable;
        const std::string log = dir.File("unreadable.bin"), html = dir.File("report.html");
        ASSERT_TRUE(WriteSampleLog(log, options));
        const TToolRun run = RunTool({"report", log, "-o", html});
        ASSERT_EQ(run.Code, 0) << run.Err;
        const std::string page = ReadBytes(html);
        EXPECT_EQ(page.find("Нечитаемых") != std::string::npos, c.Line != nullptr) << c.Unreadable;
        if (c.Line) {
            // One search for the joined text also proves the order, with nothing between the
            // table, the line and the times.
            EXPECT_NE(page.find(std::string("</table>\n") + c.Line + c.Times), std::string::npos) << c.Unreadable;
        }
        EXPECT_NE(page.find(c.Times), std::string::npos) << c.Unreadable;
        // With 1000 of 1000 blocks unreadable the comparison is false, so the phrase must be
        // absent; with 10 of 1000 it must be there.
        EXPECT_EQ(page.find("Самый медленный блок") != std::string::npos, c.Unreadable < c.Records) << c.Unreadable;
    }
}

TEST(ReportTest, EscapingAndBase64) {
    // The carriage return is dropped, while the line feed stays.
    EXPECT_EQ(HtmlEscape("a<b>&\"c\"\r\n"), "a&lt;b&gt;&amp;&quot;c&quot;\n");
    EXPECT_EQ(Base64(""), "");
    EXPECT_EQ(Base64("f"), "Zg==");
    EXPECT_EQ(Base64("fo"), "Zm8=");
    EXPECT_EQ(Base64("foo"), "Zm9v");
    // Bytes above 127 would spoil the result if sign-extended. The 16 bits split into 63, 63 and
    // 56, which are '/', '/' and '4', and one '=' fills the group.
    EXPECT_EQ(Base64("\xff\xfe"), "//4=");
}

}  // namespace
