// The customer's report of `zelkstat report` over a log file image with any
// header and a path of awkward characters: the same bytes on 1 and on
// several threads, the steps reported in order (a step that throws stops
// the work), valid UTF-8 with no script and no source but its own data URI, the log's file name (no folder) and the header escaped, the category table summing to the
// records, the unreadable blocks' line with their count when there are any
// (and no times when none was read), as many slowest ranges as there are (up to 20), and the picture
// that of `zelkstat map`. Escaping and Base64 of any bytes read back.
//
// Input, through FuzzedDataProvider: the bounds, the threads, the step to
// stop at, the path's pieces, the header's bytes, any bytes to escape and
// encode, then the log's runs.
#include <algorithm>

#include "fuzz_logs.h"
#include "fuzz_png.h"
#include "html_report.h"
#include "log_exports.h"
#include "save_names.h"
#include "slow_blocks.h"
#include "visible_controls.h"
#include "zelk_log.h"

namespace {

constexpr int32_t ChunkRecords = 128 * 1024;  // the slowest ranges' pass, in slow_blocks.cpp
constexpr int32_t MaxRecords = ChunkRecords + 2048;

std::string PlainUnescape(const std::string& html) {
    std::string out;
    for (size_t i = 0; i < html.size(); ++i) {
        bool replaced = false;
        for (const auto& entity : {std::pair<const char*, char>{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}})
            if (html.compare(i, std::strlen(entity.first), entity.first) == 0) {
                out += entity.second;
                i += std::strlen(entity.first) - 1;
                replaced = true;
                break;
            }
        if (!replaced) out += html[i];
    }
    return out;
}

std::string PlainBase64Decode(const std::string& text) {
    static const std::string Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    CHECK(text.size() % 4 == 0);
    std::string out;
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t v = 0;
        int pads = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            const size_t digit = c == '=' ? 0 : Digits.find(c);
            CHECK(digit != std::string::npos && (c != '=' || i + 4 == text.size()));
            pads += c == '=';
            v = v << 6 | uint32_t(digit);
        }
        CHECK(pads <= 2);
        out += char(v >> 16);
        if (pads < 2) out += char(v >> 8 & 0xFF);
        if (pads < 1) out += char(v & 0xFF);
    }
    return out;
}

void CheckEscapes(const std::string& bytes) {
    const std::string escaped = HtmlEscape(bytes);
    CHECK(escaped.find_first_of("<>\"\r") == std::string::npos);
    std::string withoutReturns = bytes;
    withoutReturns.erase(std::remove(withoutReturns.begin(), withoutReturns.end(), '\r'), withoutReturns.end());
    CHECK(PlainUnescape(escaped) == withoutReturns);
    const std::string base64 = Base64(bytes);
    CHECK(base64.size() == (bytes.size() + 2) / 3 * 4 && PlainBase64Decode(base64) == bytes);
}

// Strictly valid UTF-8: no stray or overlong forms, no surrogates.
bool ValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + size_t(length) > text.size()) return false;
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            if ((uint8_t(text[i + size_t(k)]) >> 6) != 2) return false;
            code = code << 6 | (uint8_t(text[i + size_t(k)]) & 0x3F);
        }
        static const uint32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < lowest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += size_t(length);
    }
    return true;
}

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// The text between the one begin and the end after it.
std::string Between(const std::string& text, const std::string& begin, const std::string& end) {
    CHECK(Occurrences(text, begin) == 1);
    const size_t from = text.find(begin) + begin.size(), to = text.find(end, from);
    CHECK(to != std::string::npos);
    return text.substr(from, to - from);
}

// The cells of each row of a table of the report, tags dropped.
std::vector<std::vector<std::string>> TableCells(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    for (size_t row = table.find("<tr>"); row != std::string::npos; row = table.find("<tr>", row + 1)) {
        rows.emplace_back();
        const size_t rowEnd = table.find("</tr>", row);
        for (size_t cell = table.find("<td", row); cell < rowEnd; cell = table.find("<td", cell + 1)) {
            const size_t from = table.find('>', cell) + 1;
            rows.back().push_back(table.substr(from, table.find("</td>", from) - from));
        }
    }
    return rows;
}

// text without the marks of the header's escapes, which keep their text.
std::string WithoutControlMarks(std::string text) {
    for (const std::string mark : {"<span class=\"ctl\">", "</span>"})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, mark.size());
    return text;
}

bool HasHiddenControl(const std::string& text) {
    for (unsigned char c : text)
        if (IsHiddenControl(c)) return true;
    return false;
}

void CheckReport(const std::string& html, const TLog& log, const TMapPlan& plan, size_t slowRanges,
                 const TCategoryScheme& scheme) {
    CHECK(ValidUtf8(html));
    CHECK(html.find("<script") == std::string::npos);
    CHECK(Occurrences(html, "src=\"") == 1 && Occurrences(html, "src=\"data:image/png;base64,") == 1);
    CHECK(Between(html, "<title>Проверка диска: ", "</title>") == HtmlEscape(LogFileName(log.Path)));
    if (log.Header.empty())
        CHECK(html.find("<p>(нет описания)</p>") != std::string::npos && html.find("<pre>") == std::string::npos);
    else {
        // Escaped, every control shown as its code, nothing raw.
        const std::string shown = Between(html, "<pre>", "</pre>");
        CHECK(!HasHiddenControl(shown));
        CHECK(WithoutControlMarks(shown) == WithVisibleControls(HtmlEscape(log.Header)));
    }

    const std::vector<std::vector<std::string>> categories =
        TableCells(Between(html, "<table id=\"categories\">", "</table>"));
    CHECK(categories.size() == 1 + CategoryCount);
    int64_t counted = 0;
    for (size_t c = 1; c < categories.size(); ++c) counted += std::stoll(categories[c].at(1));
    CHECK(counted == log.Count);
    const int64_t unreadable = std::count_if(log.Records, log.Records + log.Count,
                                             [](const TScanRecord& r) { return r.Time == UnreadableBlockTime; });
    CHECK((html.find("<p>Нечитаемых блоков: " + std::to_string(unreadable) + ".</p>") != std::string::npos) ==
          (unreadable > 0));
    CHECK((html.find("Время, мс: нет прочитанных блоков.") != std::string::npos) == (unreadable == log.Count));

    if (slowRanges == 0) {
        CHECK(html.find("<table id=\"slowest\">") == std::string::npos && html.find("Таких блоков нет.") != std::string::npos);
    } else {
        CHECK(TableCells(Between(html, "<table id=\"slowest\">", "</table>")).size() == 1 + std::min<size_t>(slowRanges, 20));
    }

    const std::string png = PlainBase64Decode(Between(html, "src=\"data:image/png;base64,", "\""));
    CHECK(png == SurfaceMapPng(log, plan, scheme, 1));
    const fuzz::TDecoded decoded = fuzz::DecodePng(png);
    CHECK(decoded.Width == plan.Width && decoded.Height == plan.Height);
}

// A file name of pieces that HTML and UTF-8 make much of.
std::string ReadPath(FuzzedDataProvider& input) {
    static const char* const Pieces[] = {"журнал", ".bin", "<", ">", "&", "\"", "'", " ", "/", "\\", "&amp;", "</pre>", "ё"};
    std::string path;
    for (int n = input.ConsumeIntegralInRange<int>(0, 6); n > 0; --n)
        path += Pieces[input.ConsumeIntegralInRange<size_t>(0, std::size(Pieces) - 1)];
    return path;
}

// A log file: the length field, the header bytes (code page 866), the records.
std::vector<uint8_t> LogImage(const std::string& header, const std::vector<TScanRecord>& records) {
    const uint32_t length = uint32_t(4 + header.size());
    std::vector<uint8_t> image(length + records.size() * sizeof(TScanRecord));
    for (int i = 0; i < 4; ++i) image[size_t(i)] = uint8_t(length >> (8 * i));
    std::memcpy(image.data() + 4, header.data(), header.size());
    std::memcpy(image.data() + length, records.data(), records.size() * sizeof(TScanRecord));
    return image;
}

struct TStop {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    TCategoryScheme scheme;
    scheme.Bounds = fuzz::ReadBounds(input);
    const int threads = input.ConsumeIntegralInRange<int>(2, 4);
    const int stopAt = input.ConsumeIntegralInRange<int>(0, 7);  // 5 and above: none
    const std::string path = ReadPath(input);
    const std::string header = input.ConsumeRandomLengthString(200);
    CheckEscapes(input.ConsumeRandomLengthString(64));
    const fuzz::TTimes times(scheme.Bounds, {UnreadableBlockTime});
    const std::vector<uint8_t> image = LogImage(header, fuzz::ReadLog(input, times, {16, 1024, ChunkRecords}, MaxRecords));
    const TLog log = ReadLogImage(image.data(), uint32_t(image.size()), path);

    TMapPlan plan;
    std::string reason;
    CHECK(PlanCheckedMap(log.Count, DefaultMapWidth, 0, plan, reason));
    std::vector<int> steps;
    const std::string html = ReportHtml(log, plan, scheme, 1, [&](int step, int of) {
        CHECK(of == 5 && step == int(steps.size()));
        steps.push_back(step);
    });
    CHECK(steps.size() == 5);
    CHECK(html == ReportHtml(log, plan, scheme, threads));
    size_t slowRanges = 0;
    ForEachSlowRange(log.Records, log.Count, scheme.Bounds[0], 1, [&](const TSlowRange&) { ++slowRanges; });
    CheckReport(html, log, plan, slowRanges, scheme);

    if (stopAt < 5) {
        bool stopped = false;
        try {
            ReportHtml(log, plan, scheme, threads, [&](int step, int) {
                if (step == stopAt) throw TStop();
            });
        } catch (const TStop&) {
            stopped = true;
        }
        CHECK(stopped);
    }

    return 0;
}
