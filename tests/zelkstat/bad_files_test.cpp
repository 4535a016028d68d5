// Every file the viewer refuses at start-up: exit code 2 and the viewer's message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "zelkstat_fixture.h"

namespace {

// Runs the zelkstat tool on files made for each test and compares its exit code, output and error
// text, mostly byte for byte. Code 2 stands for a file that cannot be read or written and code 1
// for a wrong argument, so the two kinds of failure must not be mixed. Quoted and Corrupt build
// the expected messages, and WithLength the malformed logs. Each test works in a scratch folder of
// its own, so the tests do not depend on their order.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }
// One text serves every malformed layout, so the cases below do not tell the causes apart. The
// newline at the end is part of the comparison.
std::string Corrupt(const std::string& path) {
    return "Файл " + Quoted(path) +
           " повреждён, либо не является логом ZELK, либо его формат не поддерживается этой программой\n";
}

// Writes the length in the first four bytes, lowest byte first, and leaves the rest zero: 1000
// becomes E8 03 00 00. With a size under 4 only the bytes that fit are written.
std::vector<uint8_t> WithLength(uint32_t length, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    for (int i = 0; i < 4 && size_t(i) < size; ++i) bytes[size_t(i)] = uint8_t(length >> (8 * i));
    return bytes;
}

TEST(BadFilesTest, EveryRefusedFileGivesExitCodeTwoAndTheViewersMessage) {
    TScratchDir dir;
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        bool TooSmall;
    };
    // The length counts from the start of the file, its own four bytes included, and 16-byte
    // records follow it. So 0 is refused, as are 36 in a file of 36 bytes, which leaves no record,
    // and 1000, which points past the end. After a length of 4, 15 or 17 bytes are not whole
    // records. Files under four bytes cannot hold the length and get the other message.
    const TCase cases[] = {
        {"empty", {}, true},
        {"one", {1}, true},
        {"three", {4, 0, 0}, true},
        {"four", {4, 0, 0, 0}, false},  // the length could only be 1..3, leaving 1..3 record bytes
        {"zero", WithLength(0, 36), false},
        {"equal", WithLength(36, 36), false},
        {"beyond", WithLength(1000, 36), false},
        {"fifteen", WithLength(4, 4 + 15), false},
        {"seventeen", WithLength(4, 4 + 17), false},
    };
    for (const TCase& c : cases) {
        const std::string path = dir.File(c.Name);
        WriteBytes(path, c.Bytes);
        for (const char* command : {"summary", "report", "map"}) {
            std::vector<std::string> arguments = {command, path};
            // The map and report commands are given an output path, so that the file is the only
            // thing wrong with their arguments.
            if (std::strcmp(command, "summary") != 0) arguments.insert(arguments.end(), {"-o", dir.File("out")});
            const TToolRun run = RunTool(arguments);
            EXPECT_EQ(run.Code, 2) << c.Name;
            EXPECT_EQ(run.Out, "");
            EXPECT_EQ(run.Err, c.TooSmall ? "Файл " + Quoted(path) + " слишком мал\n" : Corrupt(path)) << c.Name;
        }
    }
}

// Every log that can be read is reported, in the order given; each other
// one has its message, and the exit code is 2 at the end.
TEST(BadFilesTest, ASummaryOfSeveralReportsEveryReadableLog) {
    TScratchDir dir;
    const std::string first = WriteLog(dir, "first.bin", Records({1}, {1}));
    const std::string corrupt = dir.File("corrupt.bin");
    WriteBytes(corrupt, WithLength(0, 36));
    const std::string missing = dir.File("missing.bin");
    const std::string last = WriteLog(dir, "last.bin", Records({2, 3}, {1, 2}));
    // The messages come in the order of the arguments, the corrupt file before the absent one,
    // although readable logs stand around them.
    const std::string messages = Corrupt(corrupt) + "Не удалсь открыть файл " + Quoted(missing) + "\n" +
                                 std::strerror(ENOENT) + "\n";
    const struct {
        const char* Format;
        // Zero means not counted, since the text form takes several lines a log. CSV has a heading
        // and two rows, JSON one line for each of the two logs.
        size_t Lines;     // of the output
        std::string Row;  // how each log's part starts
    } cases[] = {
        {"text", 0, "Файл: "},
        {"csv", 3, ""},
        {"json", 2, "{\"path\":\""},
    };
    for (const auto& c : cases) {
        const TToolRun run = RunTool({"summary", "--format", c.Format, first, corrupt, missing, last});
        EXPECT_EQ(run.Code, 2) << c.Format;
        EXPECT_EQ(run.Err, messages) << c.Format;
        // The start of the row is joined to the path, so the search finds where a log's part
        // begins.
        const size_t at = run.Out.find(c.Row + first), then = run.Out.find(c.Row + last);
        EXPECT_NE(at, std::string::npos) << run.Out;
        EXPECT_NE(then, std::string::npos) << run.Out;
        EXPECT_LT(at, then) << "in the order given";
        if (c.Lines) {
            EXPECT_EQ(size_t(std::count(run.Out.begin(), run.Out.end(), '\n')), c.Lines) << run.Out;
        }
    }
    // With no readable log the output stays empty, without so much as an empty JSON value, and the
    // messages are the same as before.
    const TToolRun none = RunTool({"summary", "--format", "json", corrupt, missing});
    EXPECT_EQ(none.Code, 2);
    EXPECT_EQ(none.Out, "");
    EXPECT_EQ(none.Err, messages);
}

TEST(BadFilesTest, FilesThatCannotBeOpenedNameTheSystemsReason) {
    TScratchDir dir;
    const std::string missing = dir.File("missing.bin");
    const TToolRun absent = RunTool({"summary", missing});
    EXPECT_EQ(absent.Code, 2);
    EXPECT_EQ(absent.Err, "Не удалсь открыть файл " + Quoted(missing) + "\n" + std::strerror(ENOENT) + "\n");

    // An empty name gives the scratch folder itself, which exists but is not a file, so the reason
    // differs from that of the absent path above.
    const std::string folder = dir.File("");
    const TToolRun directory = RunTool({"slow", folder, "--over", "1"});
    EXPECT_EQ(directory.Code, 2);
    EXPECT_EQ(directory.Err, "Не удалсь открыть файл " + Quoted(folder) + "\n" + std::strerror(EISDIR) + "\n");
}

TEST(BadFilesTest, FourGibibytesOrMoreIsTooLargeBeforeAnyMapping) {
    TScratchDir dir;
    const std::string path = dir.File("large.bin");
    WriteBytes(path, WithLength(4, 4));
    // The file is only extended and not filled, so the test need not write 4 GiB. Its size is 2^32
    // + 16, which would read as 16 if it were cut to 32 bits. The bytes after the length are not
    // whole records either, so this message shows that the size is judged before the layout.
    ASSERT_EQ(truncate(path.c_str(), (off_t(1) << 32) + 16), 0);
    const TToolRun run = RunTool({"summary", path});
    EXPECT_EQ(run.Code, 2);
    EXPECT_EQ(run.Err, "Файл " + Quoted(path) + " слишком велик\n");
}

TEST(BadFilesTest, CyrillicPathsWork) {
    TScratchDir dir;
    const std::string path = WriteLog(dir, "Лог проверки.bin", Records({1, 2}, {1, 2}));
    const TToolRun run = RunTool({"summary", "--format", "csv", path});
    EXPECT_EQ(run.Code, 0) << run.Err;
    // The path has to appear in the output with the same bytes as it was given.
    EXPECT_NE(run.Out.find(path + ",,2,"), std::string::npos) << run.Out;
}

// A Linux file name need not be UTF-8: the JSON of every command names it
// with U+FFFD for the bytes that are not, and the text as it was given.
TEST(BadFilesTest, PathsThatAreNotUtf8GiveJsonWithReplacementCharacters) {
    TScratchDir dir;
    // FF cannot occur in UTF-8, and D0 opens a two-byte character that the full stop after it does
    // not complete.
    const std::string path = WriteLog(dir, "\xFF\xD0.bin", Records({1, 2}, {1, 200000}));
    // The last six bytes of the path are the two bad ones and ".bin"; each bad byte gets a U+FFFD
    // of its own, written here as EF BF BD.
    const std::string shown = path.substr(0, path.size() - 6) + "\xEF\xBF\xBD\xEF\xBF\xBD.bin";
    struct TCase {
        std::vector<std::string> Arguments;
        std::vector<std::string> Names;
    };
    const TCase cases[] = {
        {{"summary", "--format", "json", path}, {"path"}},
        {{"slow", "--over", "1", "--format", "json", path}, {"path"}},
        {{"compare", "--format", "json", path, path}, {"old", "new"}},
    };
    for (const TCase& c : cases) {
        const TToolRun run = RunTool(c.Arguments);
        ASSERT_EQ(run.Code, 0) << c.Arguments[0] << ": " << run.Err;
        // The parser rejects text that is not UTF-8 by throwing, so raw bytes in the output would
        // already fail here.
        const auto json = nlohmann::json::parse(run.Out);
        for (const std::string& name : c.Names) EXPECT_EQ(json[name], shown) << c.Arguments[0];
    }
    const TToolRun text = RunTool({"slow", "--over", "1", path});
    // A search from the back limited to position 0 tests whether the text begins with this line;
    // here the path keeps its raw bytes.
    EXPECT_EQ(text.Out.rfind("Файл: " + path + "\n", 0), 0u) << text.Out;
}

}  // namespace

// What a newcomer meets: a file that cannot be written names the system's
// reason and leaves nothing behind; a wrong argument gives one usage line and
// the way to the help, not the whole help.
TEST(MessagesTest, AnOutputThatCannotBeWrittenSaysWhyAndLeavesNoFile) {
    TScratchDir dir;
    const std::string log = WriteLog(dir, "log.bin", Records({0, 8}, {100, 200}));
    std::filesystem::create_directory(dir.File("folder"));
    // The first target is a folder in place of a file; the second lies in a folder that does not
    // exist and is not created for it.
    const struct {
        std::vector<std::string> Arguments;
        std::string Target;
        std::string Reason;
    } cases[] = {
        {{"map", log, "-o", dir.File("folder")}, dir.File("folder"), std::strerror(EISDIR)},
        {{"report", log, "-o", dir.File("missing/r.html")}, dir.File("missing/r.html"), std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        const TToolRun run = RunTool(c.Arguments);
        EXPECT_EQ(run.Code, 2);
        EXPECT_EQ(run.Err, "zelkstat: Не удалось записать файл \"" + c.Target + "\"\n" + c.Reason + "\n");
    }
    // Just the two entries made above may remain, so a temporary file left next to the target
    // would be counted too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("")), {}), 2);  // the log and the folder
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder")));
}

TEST(MessagesTest, AnOutputFileIsReplacedWhole) {
    TScratchDir dir;
    const std::string log = WriteLog(dir, "log.bin", Records({0, 8}, {100, 200}));
    // The old content is far longer than the new picture. Writing over it without cutting the rest
    // would leave 100000 bytes, well above the limit of 1000 below.
    WriteBytes(dir.File("map.png"), std::vector<uint8_t>(100000, 'x'));
    ASSERT_EQ(RunTool({"map", log, "-o", dir.File("map.png")}).Code, 0);
    // A PNG file starts with a byte outside ASCII, followed by these three letters.
    EXPECT_EQ(ReadBytes(dir.File("map.png")).substr(1, 3), "PNG");
    EXPECT_LT(ReadBytes(dir.File("map.png")).size(), 1000u);
}

TEST(MessagesTest, AWrongArgumentGivesTheMessageTheUsageLineAndTheWayToHelp) {
    TScratchDir dir;
    const std::string log = WriteLog(dir, "log.bin", Records({0, 8}, {100, 200}));
    // The usage line and the way to the help are general when no known command is given, and those
    // of the command once it is recognised.
    const struct {
        std::vector<std::string> Arguments;
        std::string Err;
    } cases[] = {
        {{},
         "zelkstat: Не задана команда; есть команды: summary, slow, map, report, compare, zones\n"
         "Использование: zelkstat [ПАРАМЕТРЫ] КОМАНДА\nПодробнее: zelkstat --help\n"},
        {{"sumary", log},
         "zelkstat: Неизвестная команда «sumary»; есть команды: summary, slow, map, report, compare, zones\n"
         "Использование: zelkstat [ПАРАМЕТРЫ] КОМАНДА\nПодробнее: zelkstat --help\n"},
        {{"summary", "--format", "xml", log},
         "zelkstat: Неверное значение «xml» параметра --format: нужен один из форматов text, csv, json\n"
         "Использование: zelkstat summary [ПАРАМЕТРЫ] LOG...\nПодробнее: zelkstat summary --help\n"},
        {{"slow", log, "--over", "abc"},
         "zelkstat: Неверное значение «abc» параметра --over: нужно число миллисекунд, не больше трёх знаков после "
         "точки, например 150 или 2.5\n"
         "Использование: zelkstat slow [ПАРАМЕТРЫ] LOG\nПодробнее: zelkstat slow --help\n"},
    };
    for (const auto& c : cases) {
        const TToolRun run = RunTool(c.Arguments);
        // Code 1 sets a wrong argument apart from the 2 of a bad file; the log given in these
        // cases is a readable one.
        EXPECT_EQ(run.Code, 1);
        EXPECT_EQ(run.Err, c.Err);
    }
}
