/*
 * Turns the command line into a TScanOptions or raises TScanUsageError with a Russian message, and
 * holds the usage, help and version texts. ParseScanArguments picks the command from the first
 * argument and answers help and version itself; list and scan go on to a function that gives a
 * TCommandParser its table of rules. The parser walks the arguments and calls the setter of the
 * rule an option names, which checks the value and writes it into the options through a reference.
 * Checks across arguments, such as a missing -o or the order of --from and --to, come after the
 * walk.
 */
#include "scan_options.h"

#include <charconv>
#include <functional>
#include <map>
#include <set>

#include "program_version.h"

namespace {

// Shown when the command is missing or unknown. A new command has to be added here as well as to
// the comparisons in ParseScanArguments, ScanUsageLine and ScanHelpText.
const char* const CommandNames = "list, scan";

// Both bounds are allowed values, as in WholeNumber's check: WholeNeed(0, 100) ends in "от 0 до
// 100".
std::string WholeNeed(uint64_t min, uint64_t max) {
    return "нужно целое число от " + std::to_string(min) + " до " + std::to_string(max);
}

const std::string LbaNeed = "нужен номер сектора, целое число от 0";

// Since it is marked noreturn, a function with a result may end in a call of it, as
// ParseScanArguments does, with no return after it.
[[noreturn]] void Fail(const std::string& command, const std::string& message) {
    throw TScanUsageError{message, command};
}

// Reads text as a decimal number from min to max, both included; need is the end of the message
// and says what would have been right. The casts to uint32_t in ParseScan rely on max being a
// 32-bit limit there.
uint64_t WholeNumber(const std::string& command, const std::string& name, const std::string& text, uint64_t min,
                     uint64_t max, const std::string& need) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // from_chars takes no spaces and no plus sign, and no minus for an unsigned type; a number too
    // big for 64 bits comes back as an error. It stops at the first character that is no digit, so
    // "12x" is caught by at != end: at then points to the "x".
    if (text.empty() || error != std::errc() || at != end || value < min || value > max)
        Fail(command, "Неверное значение «" + text + "» параметра " + name + ": " + need);
    return value;
}

// A lone "-" is too short to be an option and counts as a positional argument.
bool LooksLikeOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// One command's options: each takes a value (or none, a flag) and sets it.
// What a program gives (the viewer's stop event) is not offered to a person
// in the message about an unknown option; its help tells of it.
struct TOptionRule {
    bool TakesValue;
    std::function<void(const std::string& value)> Set;
    bool Offered = true;
};

// Serves one command line: given_ collects the option names seen and is not cleared, so a second
// Parse on the same object would take repeated names for duplicates.
class TCommandParser {
public:
    TCommandParser(std::string command, std::map<std::string, TOptionRule> rules)
        : command_(std::move(command)), rules_(std::move(rules)) {}

    // The arguments after the command's name; positionals come back in order.
    std::vector<std::string> Parse(const std::vector<std::string>& arguments, size_t from) {
        std::vector<std::string> positionals;
        // from is 1 for both commands, which skips the command's own name at index 0.
        for (size_t i = from; i < arguments.size(); ++i) {
            const std::string& argument = arguments[i];
            if (!LooksLikeOption(argument) || argument == "--") {
                if (argument != "--") positionals.push_back(argument);
                continue;
            }
            // Splits "--from=10" into the name "--from" and the value "10". With no "=", find
            // returns npos and substr gives the whole argument as the name. A short option's value
            // is not split off: "-oscan.log" is looked up as a name and refused as unknown.
            const size_t equals = argument.find('=');
            const std::string name = argument.substr(0, equals);
            const auto rule = rules_.find(name);
            if (rule == rules_.end())
                Fail(command_, "Неизвестный параметр «" + name + "» команды " + command_ + "; есть параметры: " +
                                   Names());
            // insert tells whether the name is new, so "--from 1 --from=2" is refused rather than
            // the later value winning. The name was found in the rules before this, so given_
            // holds known options alone.
            if (!given_.insert(name).second) Fail(command_, "Параметр " + name + " задан больше одного раза");
            if (!rule->second.TakesValue) {
                if (equals != std::string::npos)
                    Fail(command_, "Параметр " + name + " пишется без значения, а задан со значением «" +
                                       argument.substr(equals + 1) + "»");
                // A flag's setter ignores its argument; the empty string just fits the common
                // signature.
                rule->second.Set("");
            } else if (equals != std::string::npos) {
                // The value may be empty, as in "-o=", so a setter that needs text has to check
                // for it itself.
                rule->second.Set(argument.substr(equals + 1));
            } else if (i + 1 < arguments.size()) {
                // Moves i on to the value, so that the loop does not read it again as an argument.
                // It is taken even when it begins with "-".
                rule->second.Set(arguments[++i]);
            } else {
                Fail(command_, "У параметра " + name + " нет значения");
            }
        }
        return positionals;
    }

    // Tells an option that was left out from one whose setter ran; meaningful after Parse.
    bool Given(const std::string& name) const { return given_.count(name) > 0; }

private:
    // The map keeps its keys sorted, so the scan command's list reads "--block, --from, --resume,
    // --retries, --to, -o", whatever the order of the rules in the source.
    std::string Names() const {
        std::string names;
        for (const auto& rule : rules_)
            if (rule.second.Offered) names += (names.empty() ? "" : ", ") + rule.first;
        return names;
    }
    std::string command_;
    std::map<std::string, TOptionRule> rules_;
    std::set<std::string> given_;
};

bool IsHelp(const std::string& argument) { return argument == "-h" || argument == "--help"; }

// Runs before any option is checked, so "scan --bogus --help" shows the help instead of an error
// about --bogus. The search ends at "--".
bool AsksForHelp(const std::vector<std::string>& arguments, size_t from) {
    for (size_t i = from; i < arguments.size(); ++i) {
        if (arguments[i] == "--") return false;
        if (IsHelp(arguments[i])) return true;
    }
    return false;
}

TScanOptions ParseList(const std::vector<std::string>& arguments) {
    TScanOptions options;
    options.Command = TScanCommand::List;
    // The setter holds a reference to the local options, which is sound because the parser lives
    // and is used within this function alone.
    TCommandParser parser("list", {{"--format", {true, [&](const std::string& value) {
                                                     if (value != "text" && value != "json")
                                                         Fail("list", "Неверное значение «" + value +
                                                                          "» параметра --format: нужен формат "
                                                                          "text или json");
                                                     // Both accepted words pass through here, so "text"
                                                     // sets false, the same as the default.
                                                     options.Json = value == "json";
                                                 }}}});
    const std::vector<std::string> extra = parser.Parse(arguments, 1);
    if (!extra.empty()) Fail("list", "Лишний аргумент «" + extra.front() + "»: команде list не нужны аргументы");
    return options;
}

TScanOptions ParseScan(const std::vector<std::string>& arguments) {
    TScanOptions options;
    options.Command = TScanCommand::Scan;
    // Makes the rule for a sector number. The optional stays empty when the option is not given,
    // which keeps "no --from" apart from "--from 0".
    const auto lba = [](const std::string& name, std::optional<uint64_t>& target) {
        // target is captured by reference and so refers to the field of options, but name is
        // copied: the caller's literal becomes a temporary string that is gone before the setter
        // runs.
        return TOptionRule{true, [&target, name](const std::string& value) {
                               // The limit is INT64_MAX although the type is unsigned, because a
                               // record of the log holds the sector number as an int64_t.
                               target = WholeNumber("scan", name, value, 0, INT64_MAX, LbaNeed);
                           }};
    };
    TCommandParser parser(
        "scan",
        {{"-o", {true,
                 [&](const std::string& value) {
                     // Together with the Given check after the parse, this ensures that Log is not
                     // empty in the options returned.
                     if (value.empty()) Fail("scan", "Пустое значение параметра -o: нужен путь к файлу лога");
                     options.Log = value;
                 }}},
         {"--block", {true,
                      [&](const std::string& value) {
                          options.BlockSectors = uint32_t(WholeNumber("scan", "--block", value, 1, MaxBlockSectors,
                                                                      WholeNeed(1, MaxBlockSectors) + " секторов"));
                      }}},
         {"--from", lba("--from", options.From)},
         {"--to", lba("--to", options.To)},
         {"--resume", {false, [&](const std::string&) { options.Resume = true; }}},
         {"--retries", {true, [&](const std::string& value) {
                            options.Retries =
                                uint32_t(WholeNumber("scan", "--retries", value, 0, MaxRetries, WholeNeed(0, MaxRetries)));
                        }}},
         {"--stop-event", {true,
                           [&](const std::string& value) {
                               // An empty StopEvent means that no event is to be watched, so an
                               // empty name would silently turn the option off.
                               if (value.empty()) Fail("scan", "Пустое значение параметра --stop-event: нужно имя события");
                               options.StopEvent = value;
                           },
                           false}},
         {"--message-file", {true, [&](const std::string& value) {
                                 if (value.empty())
                                     Fail("scan", "Пустое значение параметра --message-file: нужен путь к файлу");
                                 options.MessageFile = value;
                             },
                             false}}});
    // The setters run inside this call; options.From and the other fields hold their defaults
    // until it returns.
    const std::vector<std::string> positionals = parser.Parse(arguments, 1);
    if (positionals.empty()) Fail("scan", "Команде scan нужен диск: путь к устройству или файлу образа");
    if (positionals.size() > 1)
        Fail("scan", "Лишний аргумент «" + positionals[1] + "»: команде scan нужен ровно один диск");
    options.Device = positionals.front();
    if (!parser.Given("-o")) Fail("scan", "Команде scan нужен параметр -o: путь к файлу лога");
    // --to is itself not read, so equal numbers would leave nothing to scan: "--from 100 --to 100"
    // is refused and "--from 100 --to 101" reads one sector. With one of the two missing there is
    // nothing to compare here, as the device's size is not known yet.
    if (options.From && options.To && *options.To <= *options.From)
        Fail("scan", "Параметр --to (" + std::to_string(*options.To) + ") должен быть больше --from (" +
                         std::to_string(*options.From) + ")");
    return options;
}

}  // namespace

TScanOptions ParseScanArguments(const std::vector<std::string>& arguments) {
    TScanOptions options;
    if (arguments.empty()) Fail("", std::string("Не задана команда; есть команды: ") + CommandNames);
    const std::string& first = arguments.front();
    // The default options already mean the tool's own help: Command is Help and HelpOf is empty.
    if (IsHelp(first)) return options;
    if (first == "--version") {
        options.Command = TScanCommand::Version;
        return options;
    }
    if (first == "list" || first == "scan") {
        if (AsksForHelp(arguments, 1)) {
            // Command stays at its default, Help; HelpOf alone picks the text.
            options.HelpOf = first;
            return options;
        }
        return first == "list" ? ParseList(arguments) : ParseScan(arguments);
    }
    // Comes after the known first arguments, so that a mistyped "--versoin" is called an unknown
    // option and not an unknown command.
    if (LooksLikeOption(first))
        Fail("", "Неизвестный параметр «" + first + "»; есть параметры: --help, --version");
    Fail("", "Неизвестная команда «" + first + "»; есть команды: " + CommandNames);
}

// A name other than "list" or "scan" gets the tool's line. An option added to a command's rules
// has to be added here and in ScanHelpText by hand, as neither text is made from the rules.
std::string ScanUsageLine(const std::string& command) {
    if (command == "list") return "Использование: zelkscan list [--format text|json]\n";
    if (command == "scan")
        return "Использование: zelkscan scan ДИСК -o ЛОГ [--block СЕКТОРОВ] [--from LBA] [--to LBA] [--resume] "
               "[--retries N] [--stop-event ИМЯ] [--message-file ФАЙЛ]\n";
    return "Использование: zelkscan [--help] [--version] КОМАНДА ...\n";
}

// Each text takes its usage line from ScanUsageLine, so the two agree. The limits come from the
// constants the parser checks against, but the default values are plain words here and must be
// edited along with TScanOptions.
std::string ScanHelpText(const std::string& command) {
    if (command == "list")
        return "zelkscan list: диски этой машины, по строке на диск: путь для scan, модель, серийный номер,\n"
               "размер в байтах и секторах, логический и физический сектор, смонтирована ли на нём файловая "
               "система.\n" +
               ScanUsageLine("list") +
               "ПАРАМЕТРЫ:\n"
               "  --format FORMAT   text (по умолчанию) или json (по объекту на строку)\n"
               "  -h, --help        Показать эту справку и выйти\n";
    if (command == "scan")
        return "zelkscan scan: проверка поверхности диска чтением. Диск только читается, мимо кэша системы;\n"
               "каждый блок читается одним запросом, его время в микросекундах записывается в лог.\n" +
               ScanUsageLine("scan") +
               "Аргументы:\n"
               "  ДИСК               Устройство (/dev/sdb, \\\\.\\PhysicalDrive1) или файл образа\n"
               "ПАРАМЕТРЫ:\n"
               "  -o ЛОГ             Файл лога; существующий не перезаписывается (его продолжает --resume)\n"
               "  --block СЕКТОРОВ   Секторов в блоке, от 1 до " +
               std::to_string(MaxBlockSectors) +
               " (по умолчанию 256)\n"
               "  --from LBA         Первый сектор (по умолчанию 0)\n"
               "  --to LBA           Сектор, на котором проверка кончается, сам он не читается\n"
               "                     (по умолчанию конец диска)\n"
               "  --resume           Продолжить прерванную проверку того же диска с тем же блоком в ЛОГ\n"
               "  --retries N        Сколько раз ещё читать блок, который не прочитался, от 0 до " +
               std::to_string(MaxRetries) +
               " (по умолчанию 0)\n"
               "  --stop-event ИМЯ   (Windows) Именованное событие: когда его установят, проверка\n"
               "                     останавливается, как по Ctrl+C (так её останавливает просмотрщик)\n"
               "  --message-file ФАЙЛ  Записать в ФАЙЛ и последнее сообщение об ошибке (для программы,\n"
               "                     которая запустила проверку и не видит её консоли)\n"
               "  -h, --help         Показать эту справку и выйти\n"
               "Ctrl+C останавливает проверку: блок дочитывается, лог помечается «Прервана», код выхода 130.\n"
               "Коды выхода: 0 все блоки прочитаны, 3 есть нечитаемые блоки, 2 диск или лог не открыт, не прочитан\n"
               "или не записан, 1 неверные аргументы, 130 остановлена.\n";
    return "zelkscan: проверка поверхности дисков чтением, с логом для просмотрщика и zelkstat.\n" +
           ScanUsageLine("") +
           "КОМАНДЫ:\n"
           "  list              Диски этой машины\n"
           "  scan              Проверка диска с записью лога\n"
           "ПАРАМЕТРЫ:\n"
           "  -h, --help        Показать эту справку и выйти\n"
           "  --version         Показать версию и выйти\n"
           "Подробнее о команде: zelkscan КОМАНДА --help\n";
}

// The literals are joined at compile time, so PROGRAM_VERSION_NUMBER must be a string literal
// itself.
std::string ScanVersionText() { return "zelkscan " PROGRAM_VERSION_NUMBER "\n"; }
