// The command line's messages, the thread count's range and the version.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "zelkstat_fixture.h"

namespace {

// The Latin words of a message but option names and the quoted values.
std::vector<std::string> LatinWords(std::string message) {
    // One pass removes both kinds, and a quote is matched from its opening mark, so «--bogus» goes
    // as a whole. The space put in its place keeps the words on either side apart. From "«xml»
    // параметра --format: text, csv" only text and csv are left for the search below.
    message = std::regex_replace(message, std::regex("«[^»]*»|-{1,2}[a-z][a-z-]*"), " ");
    std::vector<std::string> words;
    const std::regex word("[A-Za-z]+");
    // The iterators point into message and word, so both must outlive the loop; a default-built
    // iterator marks the end.
    for (std::sregex_iterator it(message.begin(), message.end(), word), end; it != end; ++it)
        words.push_back(it->str());
    return words;
}

// Each wrong command line: exit code 1, one Russian message that names what
// is wrong and what is allowed, none of CLI11's English, then the usage line.
TEST(UsageTest, EveryWrongCommandLineGetsARussianMessageOfWhatIsAllowed) {
    TScratchDir dir;
    // A well-formed log, so the cases that name it can fail only for their command line.
    const std::string log = WriteLog(dir, "log.bin", Records({0, 8}, {100, 200}));
    const std::string png = dir.File("map.png");
    const struct {
        std::vector<std::string> Arguments;
        std::vector<std::string> Says;  // parts of the message
    } cases[] = {
        {{}, {"Не задана команда", "summary, slow, map, report, compare"}},
        {{"sumary", log}, {"Неизвестная команда «sumary»", "summary, slow, map, report, compare"}},
        {{"--bogus"}, {"Неизвестный параметр «--bogus»", "--version"}},
        {{"summary", "--bogus", log}, {"Неизвестный параметр «--bogus» команды summary", "--format, --bounds"}},
        {{"summary"}, {"Команде summary нужен хотя бы один файл лога"}},
        {{"slow", "--over", "1"}, {"Команде slow нужен ровно один файл лога"}},
        {{"slow", log, log, "--over", "1"}, {"Лишний аргумент «" + log + "»", "slow нужен ровно один файл лога"}},
        {{"map", log, log, "-o", png}, {"Лишний аргумент", "map нужен ровно один файл лога"}},
        {{"compare", log}, {"Команде compare нужны два файла лога, старый и новый"}},
        {{"compare", log, log, log}, {"Лишний аргумент «" + log + "»", "compare нужны два файла лога"}},
        {{"slow", log}, {"Команде slow нужен параметр --over", "число миллисекунд"}},
        {{"map", log}, {"Команде map нужен параметр -o", "путь к файлу PNG"}},
        {{"report", log}, {"Команде report нужен параметр -o", "путь к файлу HTML"}},
        {{"summary", log, "--format"}, {"У параметра --format нет значения", "text, csv или json"}},
        {{"slow", log, "--over"}, {"У параметра --over нет значения", "число миллисекунд"}},
        {{"summary", "--format", "xml", log}, {"Неверное значение «xml» параметра --format", "text, csv, json"}},
        {{"slow", log, "--over", "1", "--format", "xml"}, {"«xml» параметра --format", "json, badblocks"}},
        {{"map", log, "-o", png, "--width", "abc"},
         {"Неверное значение «abc» параметра --width: нужно целое число от 1 до 16384"}},
        {{"map", log, "-o", png, "--height", "0"}, {"«0» параметра --height", "от 1 до 16384"}},
        {{"map", log, "-o", png, "--width", "16385"}, {"«16385» параметра --width", "от 1 до 16384"}},
        // Before any log is read.
        {{"map", dir.File("absent.bin"), "-o", png, "--width", "0"}, {"«0» параметра --width", "от 1 до 16384"}},
        {{"summary", "--threads", "0", dir.File("absent.bin")}, {"«0» параметра --threads", "от 1 до 1024"}},
        {{"summary", "--threads", "0", log}, {"«0» параметра --threads", "целое число от 1 до 1024"}},
        {{"summary", "--threads", "1025", log}, {"«1025» параметра --threads", "от 1 до 1024"}},
        {{"summary", "--threads", "99999999999", log}, {"«99999999999» параметра --threads", "от 1 до 1024"}},
        {{"summary", "--threads", "-1", log}, {"«-1» параметра --threads", "от 1 до 1024"}},
        {{"summary", "--threads", "2x", log}, {"«2x» параметра --threads", "от 1 до 1024"}},
        {{"summary", "--threads", "1", "--threads", "2", log},
         {"Параметр --threads задан больше одного раза", "от 1 до 1024"}},
        {{"map", log, "-o", png, "-o", png}, {"Параметр -o задан больше одного раза", "путь к файлу PNG"}},
        {{"slow", log, "--over", "1", "--gap", "x"}, {"«x» параметра --gap", "целое число от 1"}},
        {{"slow", log, "--over", "1", "--gap", "0"}, {"«0» параметра --gap", "целое число от 1"}},
        {{"slow", log, "--over", "abc"}, {"«abc» параметра --over", "число миллисекунд"}},
        {{"slow", log, "--over", "1", "--sector-size", "100"}, {"«100» параметра --sector-size", "степень двойки"}},
        {{"slow", log, "--over", "1", "--fs-block-size", "x"}, {"параметра --fs-block-size", "степень двойки"}},
        {{"compare", "--fail-if-worse=abc", log, log}, {"Параметр --fail-if-worse пишется без значения", "«abc»"}},
        {{"summary", "--bounds", "1,2", log}, {"«1,2» параметра --bounds", "пять границ"}},
        {{"summary", "--bounds", "3,10,10,150,500", log}, {"параметра --bounds", "строго возрастать"}},
        {{"summary", "--version", log}, {"Неизвестный параметр «--version» команды summary", "--threads"}},
    };
    // Latin words a message may use outside quotes and option names. A command or format added to
    // the tool's lists of allowed values must be added here too, or the messages that list it fail
    // the check below.
    const std::set<std::string> ownWords = {"summary", "slow", "map",       "report", "compare", "text",
                                            "csv",     "json", "badblocks", "PNG",    "HTML",    "h", "zones"};
    for (const auto& c : cases) {
        // Printed with each failure, since all cases share one test body.
        const std::string line = testing::PrintToString(c.Arguments);
        const TToolRun run = RunTool(c.Arguments);
        // A missing log ends the zones command with 2, so 1 in the absent.bin cases shows that the
        // option's value was refused before the file was opened.
        EXPECT_EQ(run.Code, 1) << line;
        EXPECT_EQ(run.Out, "") << line;
        // Searching backwards from position 0 can match only at the very start. This has to be an
        // ASSERT: the substr(10) below cuts off these ten characters and would throw on a shorter
        // message. A failure here also ends the test, leaving the later cases unrun.
        ASSERT_EQ(run.Err.rfind("zelkstat: ", 0), 0u) << line << run.Err;
        // Only the first line is the message. The usage line after it names the program in Latin
        // letters, which the word check would refuse.
        const std::string message = run.Err.substr(0, run.Err.find('\n'));
        for (const std::string& part : c.Says) EXPECT_NE(message.find(part), std::string::npos) << line << message;
        // Skips "zelkstat: ", ten bytes, because the program's name is not among ownWords. Paths
        // of logs appear in quotes and are already gone.
        for (const std::string& word : LatinWords(message.substr(10)))
            EXPECT_TRUE(ownWords.count(word)) << "«" << word << "» in " << message;
        // The leading line break requires the usage to start a line of its own after the message.
        EXPECT_NE(run.Err.find("\nИспользование: zelkstat"), std::string::npos) << line << run.Err;
    }
}

// Without --threads, every processor; the range's ends give the same results.
TEST(UsageTest, ThreadCountsFromOneTo1024AreTaken) {
    // Neither end of the range may be refused: 0 and 1025 are the first wrong values in the table
    // above.
    TScratchDir dir;
    // Three records against 1024 threads also covers having far more threads than work.
    const std::string log = WriteLog(dir, "log.bin", Records({0, 8, 16}, {100, 5000, 200}));
    const TToolRun plain = RunTool({"summary", log});
    // The reference for the loop; comparing with the output of a failed run would prove nothing.
    ASSERT_EQ(plain.Code, 0) << plain.Err;
    for (const char* threads : {"1", "1024"}) {
        const TToolRun run = RunTool({"summary", "--threads", threads, log});
        EXPECT_EQ(run.Code, 0) << run.Err;
        // The whole output must match, so a summary may not show anything that depends on the
        // number of threads.
        EXPECT_EQ(run.Out, plain.Out) << threads;
    }
}

TEST(UsageTest, VersionIsTheProgramsVersion) {
    // Stands without a command, though an empty command line is an error. It belongs to the
    // program alone: "summary --version" is refused in the table above.
    const TToolRun run = RunTool({"--version"});
    EXPECT_EQ(run.Code, 0);
    // Compared in full, so this text has to change together with the program's version.
    EXPECT_EQ(run.Out, "zelkstat 1.08\n");
    EXPECT_EQ(run.Err, "");
    // Help must list the option, and must go to the standard output, not to the error stream.
    EXPECT_NE(RunTool({"--help"}).Out.find("--version"), std::string::npos);
}

}  // namespace
