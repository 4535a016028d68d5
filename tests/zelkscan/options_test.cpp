// zelkscan's command line: what each option takes, and the message for a
// wrong one, naming the option and what it needs.
#include <gtest/gtest.h>

#include "scan_options.h"

namespace {

// Splits at spaces only, with no quoting. Runs of spaces give no empty words, and an empty line
// gives no words at all, which is how the case without a command is made.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    for (size_t at = 0; at < line.size();) {
        const size_t space = line.find(' ', at);
        const size_t end = space == std::string::npos ? line.size() : space;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

TEST(ScanOptions, TakesEveryOptionOfScan) {
    // Mixes both ways to give a value, as the next word (--from 63) and after an equals sign
    // (--to=1000), with the device before the options.
    const TScanOptions options =
        ParseScanArguments(Split("scan /dev/sdb -o disk.bin --block 128 --from 63 --to=1000 --resume --retries 3"));
    EXPECT_EQ(options.Command, TScanCommand::Scan);
    EXPECT_EQ(options.Device, "/dev/sdb");
    EXPECT_EQ(options.Log, "disk.bin");
    EXPECT_EQ(options.BlockSectors, 128u);
    EXPECT_EQ(options.From, 63u);
    EXPECT_EQ(options.To, 1000u);
    EXPECT_TRUE(options.Resume);
    EXPECT_EQ(options.Retries, 3u);

    // Here the device comes after the option, and what is not given takes its default: 256 sectors
    // a block and no retries.
    const TScanOptions defaults = ParseScanArguments(Split("scan -o x.bin img"));
    EXPECT_EQ(defaults.Device, "img");
    EXPECT_EQ(defaults.BlockSectors, 256u);
    EXPECT_FALSE(defaults.From || defaults.To || defaults.Resume);
    EXPECT_EQ(defaults.Retries, 0u);
}

TEST(ScanOptions, TakesTheOptionsOfAProgramThatStartsTheScan) {
    const TScanOptions options = ParseScanArguments(
        Split("scan \\\\.\\E: -o d.bin --stop-event Local\\zelk-stop-1 --message-file m.txt"));
    EXPECT_EQ(options.StopEvent, "Local\\zelk-stop-1");
    EXPECT_EQ(options.MessageFile, "m.txt");
    // Split never yields an empty word, so an empty value is written with the equals sign; it must
    // be refused and not taken as the option left out.
    for (const char* empty : {"scan a -o x.bin --stop-event=", "scan a -o x.bin --message-file="})
        EXPECT_THROW(ParseScanArguments(Split(empty)), TScanUsageError) << empty;
}

TEST(ScanOptions, HelpVersionAndList) {
    EXPECT_EQ(ParseScanArguments({"--version"}).Command, TScanCommand::Version);
    EXPECT_EQ(ParseScanArguments({"--help"}).Command, TScanCommand::Help);
    // Help wins over the wrong --block value that stands before it, and HelpOf keeps the command
    // it was asked for.
    const TScanOptions scanHelp = ParseScanArguments(Split("scan --block abc --help"));
    EXPECT_EQ(scanHelp.Command, TScanCommand::Help);
    EXPECT_EQ(scanHelp.HelpOf, "scan");
    EXPECT_EQ(ParseScanArguments({"list"}).Command, TScanCommand::List);
    EXPECT_TRUE(ParseScanArguments(Split("list --format json")).Json);
    EXPECT_EQ(ScanVersionText(), "zelkscan 1.08\n");
}

// Command is the command that the error belongs to, and is empty when the arguments fail before a
// known command is found.
struct TBadCase {
    const char* Arguments;
    const char* Command;
    const char* Message;
};

class BadOptionsTest : public testing::TestWithParam<TBadCase> {};

// The whole message is compared, so a change of wording or of the list of options has to be made
// here too. An exception of another type is not caught and fails the test.
TEST_P(BadOptionsTest, NameTheOptionAndWhatItTakes) {
    const TBadCase& c = GetParam();
    try {
        ParseScanArguments(Split(c.Arguments));
        FAIL() << "accepted: " << c.Arguments;
    } catch (const TScanUsageError& error) {
        EXPECT_EQ(error.Message, c.Message);
        EXPECT_EQ(error.Command, c.Command);
    }
}

// The numbers sit just outside their limits: 0 and 16385 for a block of 1 to 16384 sectors, 101
// for at most 100 retries. 99999999999999999999 is more than 64 bits can hold and must be refused,
// not wrapped. The -1 after --block is read as its value and not as an unknown option. --from 10
// with --to 10 would leave no sector to scan. The known options are listed in a fixed order, with
// -o last. A new option of scan changes the message for --write.
INSTANTIATE_TEST_SUITE_P(
    ScanOptions, BadOptionsTest,
    testing::Values(
        TBadCase{"", "", "Не задана команда; есть команды: list, scan"},
        TBadCase{"scna", "", "Неизвестная команда «scna»; есть команды: list, scan"},
        TBadCase{"--fast", "", "Неизвестный параметр «--fast»; есть параметры: --help, --version"},
        TBadCase{"scan -o x.bin", "scan", "Команде scan нужен диск: путь к устройству или файлу образа"},
        TBadCase{"scan /dev/sdb", "scan", "Команде scan нужен параметр -o: путь к файлу лога"},
        TBadCase{"scan a b -o x.bin", "scan", "Лишний аргумент «b»: команде scan нужен ровно один диск"},
        TBadCase{"scan a -o x.bin --block 0", "scan",
                 "Неверное значение «0» параметра --block: нужно целое число от 1 до 16384 секторов"},
        TBadCase{"scan a -o x.bin --block 16385", "scan",
                 "Неверное значение «16385» параметра --block: нужно целое число от 1 до 16384 секторов"},
        TBadCase{"scan a -o x.bin --block -1", "scan",
                 "Неверное значение «-1» параметра --block: нужно целое число от 1 до 16384 секторов"},
        TBadCase{"scan a -o x.bin --block 12k", "scan",
                 "Неверное значение «12k» параметра --block: нужно целое число от 1 до 16384 секторов"},
        TBadCase{"scan a -o x.bin --from x", "scan",
                 "Неверное значение «x» параметра --from: нужен номер сектора, целое число от 0"},
        TBadCase{"scan a -o x.bin --to 99999999999999999999", "scan",
                 "Неверное значение «99999999999999999999» параметра --to: нужен номер сектора, целое число от 0"},
        TBadCase{"scan a -o x.bin --from 10 --to 10", "scan", "Параметр --to (10) должен быть больше --from (10)"},
        TBadCase{"scan a -o x.bin --retries 101", "scan",
                 "Неверное значение «101» параметра --retries: нужно целое число от 0 до 100"},
        TBadCase{"scan a -o x.bin --retries", "scan", "У параметра --retries нет значения"},
        TBadCase{"scan a -o x.bin --resume=yes", "scan",
                 "Параметр --resume пишется без значения, а задан со значением «yes»"},
        TBadCase{"scan a -o x.bin -o y.bin", "scan", "Параметр -o задан больше одного раза"},
        TBadCase{"scan a -o x.bin --write", "scan",
                 "Неизвестный параметр «--write» команды scan; есть параметры: --block, --from, --resume, "
                 "--retries, --to, -o"},
        TBadCase{"list --format xml", "list", "Неверное значение «xml» параметра --format: нужен формат text или json"},
        TBadCase{"list /dev/sda", "list", "Лишний аргумент «/dev/sda»: команде list не нужны аргументы"}));

}  // namespace
