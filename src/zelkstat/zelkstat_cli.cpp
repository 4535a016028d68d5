#include "zelkstat_cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <optional>

#include "command_output.h"
#include "console.h"
#include "errors.h"
#include "latency_zones.h"
#include "log_exports.h"
#include "log_file.h"
#include "number_text.h"
#include "other_disks.h"
#include "parallel_chunks.h"
#include "program_version.h"
#include "surface_map.h"
#include "viewer_settings.h"

namespace {

// Wrong arguments found after parsing: the message, then the usage text.
struct TUsageError {
    std::string Message;
};

// A file the tool cannot write: the message only, exit code 2.
struct TOutputError {
    std::string Message;
};

constexpr int32_t MaxThreads = 1024;

// The values as given; an option's own rule reads them after parsing, so
// that every wrong value gets the same Russian message.
struct TOptions {
    std::vector<std::string> Logs;
    std::string OldLog, NewLog;
    std::string Format = "text";
    std::string Bounds;
    std::string Over;
    std::string Gap = "1";
    std::string SectorSize = "512", FsBlockSize = "4096";
    std::string Output;
    std::optional<std::string> Width, Height;
    std::optional<std::string> Zones;  // none: DefaultZoneCount
    bool FailIfWorse = false;
    std::optional<std::string> Threads;  // none: PassThreadCount()
};

// What each option and each command's logs take, as the messages say it.
const char* const BlockSizeNeed = "нужна степень двойки от 256 до 65536";
const char* const OverNeed = "нужно число миллисекунд, не больше трёх знаков после точки, например 150 или 2.5";
const char* const OneLog = "нужен ровно один файл лога";
const char* const CommandNames = "summary, slow, map, report, compare, zones";

std::string WholeNeed(int32_t min, int32_t max) {
    return "нужно целое число от " + std::to_string(min) + " до " + std::to_string(max);
}

std::string BadValue(const std::string& name, const std::string& value, const std::string& need) {
    return "Неверное значение «" + value + "» параметра " + name + ": " + need;
}

// A whole number from min to max, in decimal digits with an optional minus.
int32_t WholeNumber(const std::string& name, const std::string& text, int32_t min, int32_t max) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || value < min || value > max)
        throw TUsageError{BadValue(name, text, WholeNeed(min, max))};
    return int32_t(value);
}

void SetRussianLabels(CLI::App& app) {
    auto formatter = app.get_formatter();
    formatter->label("Usage", "Использование");
    formatter->label("OPTIONS", "ПАРАМЕТРЫ");
    formatter->label("SUBCOMMAND", "КОМАНДА");
    formatter->label("SUBCOMMANDS", "КОМАНДЫ");
    formatter->label("Positionals", "Аргументы");
    formatter->label("REQUIRED", "");  // the usage line shows what is optional
    formatter->column_width(34);
}

// The tool's commands and their options, with what each option takes and
// what each command's logs are, for the messages about them.
class TCommandLine {
public:
    explicit TCommandLine(TOptions& options);
    CLI::App App;
    CLI::App *Summary, *Slow, *Map, *Report, *Compare, *Zones;

    // The Russian message for any error of CLI11's parse: CLI11's own
    // texts are English, so the message comes from what the parse left.
    std::string Message(const CLI::ParseError& error) const;

private:
    CLI::App* AddCommand(const std::string& name, const std::string& description, const std::string& logs);
    CLI::Option* AddValue(CLI::App* command, const std::string& name, std::string& value,
                          const std::string& description, const std::string& need);
    CLI::Option* AddOptional(CLI::App* command, const std::string& name, std::optional<std::string>& value,
                             const std::string& description, const std::string& need);
    void AddLogs(CLI::App* command, TOptions& options);
    void AddFormat(CLI::App* command, TOptions& options, const std::string& formats, const std::string& need);
    void AddPassOptions(CLI::App* command, TOptions& options);

    const CLI::App* Chosen() const;
    std::string Need(const CLI::Option* option) const;
    std::string Missing(const CLI::App* command) const;
    std::string Extra(const CLI::App* command, const std::string& argument) const;
    std::string Mismatch(const CLI::App* command, const CLI::ParseError& error) const;
    std::string FlagValue(const CLI::App* command) const;

    std::map<const CLI::Option*, std::string> needs_;
    std::map<const CLI::App*, std::string> logs_;  // "нужен ровно один файл лога"
};

CLI::App* TCommandLine::AddCommand(const std::string& name, const std::string& description, const std::string& logs) {
    CLI::App* command = App.add_subcommand(name, description)->group("Команды");
    command->set_help_flag("-h,--help", "Показать эту справку и выйти");
    logs_[command] = logs;
    return command;
}

CLI::Option* TCommandLine::AddValue(CLI::App* command, const std::string& name, std::string& value,
                                    const std::string& description, const std::string& need) {
    CLI::Option* option = command->add_option(name, value, description);
    needs_[option] = need;
    return option;
}

// An option whose absence is its own value (the default of a count or a size).
CLI::Option* TCommandLine::AddOptional(CLI::App* command, const std::string& name, std::optional<std::string>& value,
                                       const std::string& description, const std::string& need) {
    CLI::Option* option = command->add_option_function<std::string>(
        name, [&value](const std::string& given) { value = given; }, description);
    needs_[option] = need;
    return option;
}

void TCommandLine::AddLogs(CLI::App* command, TOptions& options) {
    CLI::Option* logs = command->add_option("LOG", options.Logs, command == Summary ? "Файлы логов" : "Файл лога");
    logs->required()->type_name("");
    if (command != Summary) logs->expected(1);
}

void TCommandLine::AddFormat(CLI::App* command, TOptions& options, const std::string& formats,
                             const std::string& need) {
    AddValue(command, "--format", options.Format, "Формат вывода: " + formats + " (по умолчанию text)", need)
        ->type_name("FORMAT");
}

// Every command's: the category bounds and the threads of its pass.
void TCommandLine::AddPassOptions(CLI::App* command, TOptions& options) {
    AddValue(command, "--bounds", options.Bounds,
             "Границы категорий B1,B2,B3,B4,B5 в мс, строго возрастающие (иначе сохранённые "
             "настройки просмотрщика или стандартные 3,10,50,150,500)",
             "нужны пять целых чисел миллисекунд через запятую, строго возрастающих, например 3,10,50,150,500")
        ->type_name("B1,..,B5");
    AddOptional(command, "--threads", options.Threads,
                "Число потоков прохода по записям, от 1 до " + std::to_string(MaxThreads) +
                    " (по умолчанию все процессоры или ZELK_THREADS)",
                WholeNeed(1, MaxThreads))
        ->type_name("N");
}

TCommandLine::TCommandLine(TOptions& options)
    : App("zelkstat: сводки, медленные блоки, карта поверхности, отчёт, сравнение логов проверки ZELK и время вдоль диска", "zelkstat") {
    App.option_defaults()->group("Параметры");
    App.set_help_flag("-h,--help", "Показать эту справку и выйти");
    App.set_version_flag("--version", "zelkstat " PROGRAM_VERSION_NUMBER, "Показать версию и выйти");
    SetRussianLabels(App);
    App.require_subcommand(1, 1);
    App.footer(
        "Коды выхода: 0 готово, 1 неверные аргументы, 2 лог не прочитан (или при --fail-if-worse логи, похоже, "
        "с разных дисков), 3 при --fail-if-worse есть блоки, ставшие медленнее.");

    Summary = AddCommand("summary", "Сводка по каждому логу: категории, доли, перцентили времени",
                         "нужен хотя бы один файл лога");
    AddLogs(Summary, options);
    AddFormat(Summary, options, "text, csv, json (по строке или объекту на лог)", "нужен формат text, csv или json");
    AddPassOptions(Summary, options);

    Slow = AddCommand("slow", "Блоки медленнее порога, слитые в диапазоны", OneLog);
    AddLogs(Slow, options);
    AddValue(Slow, "--over", options.Over, "Порог в мс: блоки медленнее него", OverNeed)->required()->type_name("MS");
    AddValue(Slow, "--gap", options.Gap,
             "Сливать медленные блоки, отстоящие не более чем на N записей (по умолчанию 1: только соседние)",
             WholeNeed(1, INT32_MAX))
        ->type_name("N");
    AddFormat(Slow, options, "text, csv, json, badblocks (номера блоков файловой системы для e2fsck -l)",
              "нужен формат text, csv, json или badblocks");
    AddValue(Slow, "--sector-size", options.SectorSize, "Байт в секторе LBA (по умолчанию 512)", BlockSizeNeed)
        ->type_name("BYTES");
    AddValue(Slow, "--fs-block-size", options.FsBlockSize,
             "Байт в блоке файловой системы для badblocks (по умолчанию 4096)", BlockSizeNeed)
        ->type_name("BYTES");
    AddPassOptions(Slow, options);

    Map = AddCommand("map", "Картинка PNG всей поверхности", OneLog);
    AddLogs(Map, options);
    AddValue(Map, "-o", options.Output, "Файл PNG", "нужен путь к файлу PNG")->required()->type_name("FILE");
    AddOptional(Map, "--width", options.Width, "Ширина в клетках (по умолчанию 1024)", WholeNeed(1, MaxMapSide))
        ->type_name("W");
    AddOptional(Map, "--height", options.Height, "Высота в клетках (по умолчанию картинка не выше квадрата)",
                WholeNeed(1, MaxMapSide))
        ->type_name("H");
    AddPassOptions(Map, options);

    Report = AddCommand("report", "Отчёт HTML для заказчика, одним файлом", OneLog);
    AddLogs(Report, options);
    AddValue(Report, "-o", options.Output, "Файл HTML", "нужен путь к файлу HTML")->required()->type_name("FILE");
    AddPassOptions(Report, options);

    Compare =
        AddCommand("compare", "Сравнение двух проверок одного диска по LBA", "нужны два файла лога, старый и новый");
    Compare->add_option("OLD", options.OldLog, "Старый лог")->required()->type_name("");
    Compare->add_option("NEW", options.NewLog, "Новый лог")->required()->type_name("");
    AddFormat(Compare, options, "text, csv (диапазоны, ставшие медленнее), json", "нужен формат text, csv или json");
    Compare->add_flag("--fail-if-worse", options.FailIfWorse,
                      "Код выхода 3, если хоть один блок перешёл в более медленную категорию (2, если логи, "
                      "похоже, с разных дисков)");
    AddPassOptions(Compare, options);

    Zones = AddCommand("zones", "Время доступа вдоль диска: медиана, 99% и максимум по зонам", OneLog);
    AddLogs(Zones, options);
    AddOptional(Zones, "--zones", options.Zones,
                "Число зон равного числа записей, от 1 до " + std::to_string(MaxZoneCount) + " (по умолчанию " +
                    std::to_string(DefaultZoneCount) + "; в коротком логе по зоне на запись)",
                WholeNeed(1, MaxZoneCount))
        ->type_name("N");
    AddFormat(Zones, options, "text, csv, json (по строке на зону или объект на лог)",
              "нужен формат text, csv или json");
    AddPassOptions(Zones, options);
}

const CLI::App* TCommandLine::Chosen() const {
    const std::vector<CLI::App*> chosen = App.get_subcommands();
    return chosen.empty() ? nullptr : chosen.front();
}

std::string TCommandLine::Need(const CLI::Option* option) const {
    const auto found = needs_.find(option);
    return found != needs_.end() ? found->second : "";
}

bool LooksLikeOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// The options' names of a command, for the message about one it does not have.
std::string OptionNames(const CLI::App* command) {
    std::string names;
    for (const CLI::Option* option : command->get_options()) {
        if (option->get_positional()) continue;
        names += (names.empty() ? "" : ", ") + option->get_name(false, true);
    }
    return names;
}

// What a required option or argument of the command that is not there needs.
std::string TCommandLine::Missing(const CLI::App* command) const {
    for (const CLI::Option* option : command->get_options()) {
        if (!option->get_required() || option->count() > 0) continue;
        if (option->get_positional()) return "Команде " + command->get_name() + " " + logs_.at(command);
        return "Команде " + command->get_name() + " нужен параметр " + option->get_name() + ": " + Need(option);
    }
    return "Команде " + command->get_name() + " не хватает аргументов";
}

// An argument that no option or argument of command (or of the tool) takes.
std::string TCommandLine::Extra(const CLI::App* command, const std::string& argument) const {
    if (LooksLikeOption(argument))
        return "Неизвестный параметр «" + argument + "»" + (command ? " команды " + command->get_name() : "") +
               "; есть параметры: " + OptionNames(command ? command : &App);
    if (!command) return "Неизвестная команда «" + argument + "»; есть команды: " + CommandNames;
    return "Лишний аргумент «" + argument + "»: команде " + command->get_name() + " " + logs_.at(command);
}

// An option given more than once, more logs than the command takes, or an
// option without its value, which is named first in CLI11's text.
std::string TCommandLine::Mismatch(const CLI::App* command, const CLI::ParseError& error) const {
    for (const CLI::Option* option : command->get_options()) {
        if (option->get_items_expected_max() != 1 || option->results().size() < 2) continue;
        if (option->get_positional()) return Extra(command, option->results()[1]);
        return "Параметр " + option->get_name() + " задан больше одного раза, а можно один: " + Need(option);
    }
    const std::string text = error.what();
    const CLI::Option* option = command->get_option_no_throw(text.substr(0, text.find(':')));
    if (option && !option->get_positional())
        return "У параметра " + option->get_name() + " нет значения: " + Need(option);
    return "Неверные аргументы команды " + command->get_name() + "; её параметры: " + OptionNames(command);
}

// A flag given a value it cannot take ("--fail-if-worse=abc").
std::string TCommandLine::FlagValue(const CLI::App* command) const {
    for (const CLI::Option* option : command->get_options())
        if (option->get_items_expected_max() == 0 && !option->results().empty() && !option->results()[0].empty())
            return "Параметр " + option->get_name() + " пишется без значения, а задан со значением «" +
                   option->results()[0] + "»";
    return "Неверное значение флага команды " + command->get_name();
}

std::string TCommandLine::Message(const CLI::ParseError& error) const {
    const CLI::App* command = Chosen();
    std::vector<std::string> extras = command ? command->remaining() : std::vector<std::string>();
    const bool ofTool = extras.empty();
    if (ofTool) extras = App.remaining();
    if (!extras.empty()) return Extra(ofTool ? nullptr : command, extras.front());
    if (!command) return std::string("Не задана команда; есть команды: ") + CommandNames;
    if (dynamic_cast<const CLI::RequiredError*>(&error)) return Missing(command);
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) return Mismatch(command, error);
    if (dynamic_cast<const CLI::ConversionError*>(&error)) return FlagValue(command);
    return "Неверные аргументы команды " + command->get_name() + "; её параметры: " + OptionNames(command);
}

int ThreadsOf(const TOptions& options) {
    if (!options.Threads) return PassThreadCount();
    return WholeNumber("--threads", *options.Threads, 1, MaxThreads);
}

void CheckFormat(const TOptions& options, std::initializer_list<const char*> allowed) {
    std::string names;
    for (const char* name : allowed) {
        if (options.Format == name) return;
        names += (names.empty() ? "" : ", ") + std::string(name);
    }
    throw TUsageError{BadValue("--format", options.Format, "нужен один из форматов " + names)};
}

uint32_t ParseBlockSize(const char* name, const std::string& text) {
    uint32_t bytes = 0;
    if (!ParseBlockSizeText(text, bytes)) throw TUsageError{BadValue(name, text, BlockSizeNeed)};
    return bytes;
}

// The viewer's bounds and colours (or the defaults), the bounds as --bounds gives them.
TCategoryScheme SchemeOf(const TOptions& options) {
    TCategoryScheme scheme = LoadViewerCategoryScheme();
    if (options.Bounds.empty()) return scheme;
    std::string reason;
    if (!ParseBoundsOption(options.Bounds, scheme.Bounds, reason))
        throw TUsageError{BadValue("--bounds", options.Bounds, reason)};
    return scheme;
}

void WriteJsonLine(TTextOut& out, const TJson& json) { out.Write(json.dump() + "\n"); }

// The log is only ever read: an output that is the log itself, under any
// name, is refused before the pass.
void RefuseOutputOverLog(const std::string& path, const TLogFile& log) {
    if (log.IsAt(path))
        throw TOutputError{"Файл \"" + path + "\" — это сам лог \"" + log.Log().Path + "\"; лог не перезаписывается"};
}

// A log that shrank under the pass had its last page read as zeros: a
// complaint about its records is then that read failure.
template <typename TWork>
void BlamingAShrink(std::initializer_list<const TLogFile*> files, TWork&& work) {
    try {
        work();
    } catch (const Exception&) {
        for (const TLogFile* file : files) file->CheckWhole();
        throw;
    }
}

void WriteOutputFile(const std::string& path, const std::string& bytes) {
    std::string reason;
    if (!WriteWholeFile(path, bytes, reason))
        throw TOutputError{"Не удалось записать файл \"" + path + "\"\n" + reason};
}

// The logs are read side by side, the threads shared among them; the
// results come in the order given, of every log that could be opened. Each
// that could not has its message, and the command then ends with exit code 2.
int RunSummary(const TOptions& options, const TCategoryScheme& scheme, TTextOut& out, TTextOut& err) {
    CheckFormat(options, {"text", "csv", "json"});
    const int threads = ThreadsOf(options);
    std::vector<std::unique_ptr<TLogFile>> files;
    int code = ExitDone;
    for (const std::string& path : options.Logs) {
        try {
            files.emplace_back(new TLogFile(path));
        } catch (const Exception& error) {
            err.Write(error.Message() + "\n");
            code = ExitUnreadable;
        }
    }
    std::vector<TLogRecords> logs;
    for (const auto& file : files) logs.push_back({file->Log().Records, file->Log().Count});
    const std::vector<TLogSummary> summaries =
        logs.empty() ? std::vector<TLogSummary>() : SummarizeLogs(logs, scheme.Bounds, threads);
    if (options.Format == "csv") out.Write(SummaryCsvHeader());
    bool first = true;
    for (size_t i = 0; i < files.size(); ++i) {
        // A log that shrank under the pass is as unreadable as one that never opened.
        try {
            files[i]->CheckWhole();
        } catch (const Exception& error) {
            err.Write(error.Message() + "\n");
            code = ExitUnreadable;
            continue;
        }
        const TLog& log = files[i]->Log();
        if (options.Format == "csv")
            out.Write(SummaryCsvRow(log, summaries[i]));
        else if (options.Format == "json")
            WriteJsonLine(out, SummaryJson(log, summaries[i]));
        else
            out.Write((first ? "" : "\n") + SummaryText(log, summaries[i]));
        first = false;
    }
    return code;
}

void RunSlow(const TOptions& options, TTextOut& out) {
    CheckFormat(options, {"text", "csv", "json", "badblocks"});
    int64_t over = 0;
    if (!ParseMilliseconds(options.Over, over)) throw TUsageError{BadValue("--over", options.Over, OverNeed)};
    TSlowListOptions list;
    list.Over = over;
    list.Gap = WholeNumber("--gap", options.Gap, 1, INT32_MAX);
    list.Format = options.Format == "badblocks" ? TSlowFormat::BadBlocks
                  : options.Format == "csv"     ? TSlowFormat::Csv
                  : options.Format == "json"    ? TSlowFormat::Json
                                                : TSlowFormat::Text;
    list.SectorSize = ParseBlockSize("--sector-size", options.SectorSize);
    list.FsBlockSize = ParseBlockSize("--fs-block-size", options.FsBlockSize);
    list.Threads = ThreadsOf(options);
    TLogFile file(options.Logs[0]);
    // Step 1 comes after the pass, before the first line.
    BlamingAShrink({&file}, [&] {
        WriteSlowList(file.Log(), list, out, [&](int step, int) {
            if (step == 1) file.CheckWhole();
        });
    });
}

struct TMapSides {
    int32_t Width, Height;  // Height 0: the picture at most square
};

// The sides as given, each from 1 to MaxMapSide, checked before any log is read.
TMapSides MapSidesOf(const TOptions& options) {
    const auto side = [](const char* name, const std::optional<std::string>& text, int32_t absent) {
        return text ? WholeNumber(name, *text, 1, MaxMapSide) : absent;
    };
    return {side("--width", options.Width, DefaultMapWidth), side("--height", options.Height, 0)};
}

// The plan of the picture of a log of records, within the limit of cells.
TMapPlan CheckedMapPlan(const TMapSides& sides, int32_t records) {
    TMapPlan plan;
    std::string reason;
    if (!PlanCheckedMap(records, sides.Width, sides.Height, plan, reason)) throw TUsageError{reason};
    return plan;
}

// The map and the report: one file of one log, as large as the options say.
using TPictureOutput = std::string (*)(const TLog&, const TMapPlan&, const TCategoryScheme&, int,
                                       const TStepProgress&);
void WritePictureOutput(const TOptions& options, const TCategoryScheme& scheme, TPictureOutput render) {
    const TMapSides sides = MapSidesOf(options);
    const int threads = ThreadsOf(options);
    TLogFile file(options.Logs[0]);
    RefuseOutputOverLog(options.Output, file);
    const TLog& log = file.Log();
    const std::string output = render(log, CheckedMapPlan(sides, log.Count), scheme, threads, {});
    file.CheckWhole();
    WriteOutputFile(options.Output, output);
}

void RunMap(const TOptions& options, const TCategoryScheme& scheme) {
    WritePictureOutput(options, scheme, SurfaceMapPng);
}
void RunReport(const TOptions& options, const TCategoryScheme& scheme) {
    WritePictureOutput(options, scheme, ReportHtml);
}

// index: the log's first record out of order, or -1.
void RequireRising(const TLog& log, int32_t index) {
    if (index < 0) return;
    throw Exception("LBA в логе \"" + log.Path + "\" не возрастают: запись " + std::to_string(index) + " (LBA " +
                    std::to_string(log.Records[index].Lba) + ") не больше предыдущей (LBA " +
                    std::to_string(log.Records[index - 1].Lba) + "); сравнивать можно только логи с растущими LBA");
}

// Logs plainly of other disks are compared all the same, with the viewer's
// warning on stderr; --fail-if-worse then fails with 2, since no count of
// worse blocks means anything for them.
int RunCompare(const TOptions& options, const TCategoryBounds& bounds, TTextOut& out, TTextOut& err) {
    CheckFormat(options, {"text", "csv", "json"});
    const int threads = ThreadsOf(options);
    TLogFile before(options.OldLog), after(options.NewLog);
    // One pass: the comparison finds where a log does not rise as it goes.
    const TComparison comparison =
        CompareScans(before.Log().Records, before.Log().Count, after.Log().Records, after.Log().Count, bounds, threads);
    BlamingAShrink({&before, &after}, [&] {
        RequireRising(before.Log(), comparison.OldOutOfOrder);
        RequireRising(after.Log(), comparison.NewOutOfOrder);
    });
    before.CheckWhole();
    after.CheckWhole();
    const TDiskSigns signs = {comparison.Both, comparison.OldStep, comparison.NewStep};
    const bool otherDisks = PlainlyDifferentDisks(signs);
    if (otherDisks) err.Write(OtherDisksText(before.Log().Path, after.Log().Path, signs) + "\n");
    if (options.Format == "csv")
        WriteCompareCsv(comparison, threads, out);
    else if (options.Format == "json")
        WriteCompareJson(before.Log(), after.Log(), comparison, threads, out);
    else
        WriteCompareText(before.Log(), after.Log(), comparison, threads, out);
    if (!options.FailIfWorse) return ExitDone;
    if (otherDisks) return ExitOtherDisks;
    return comparison.WorseBlocks > 0 ? ExitWorse : ExitDone;
}

// The zones' figures are made from the whole log before the first line.
void RunZones(const TOptions& options, TTextOut& out) {
    CheckFormat(options, {"text", "csv", "json"});
    const int32_t zones =
        options.Zones ? WholeNumber("--zones", *options.Zones, 1, MaxZoneCount) : DefaultZoneCount;
    const int threads = ThreadsOf(options);
    TLogFile file(options.Logs[0]);
    const TLog& log = file.Log();
    const std::vector<TLatencyZone> figures = LatencyZones(log.Records, log.Count, zones, threads);
    file.CheckWhole();
    if (options.Format == "csv")
        out.Write(ZonesCsv(figures));
    else if (options.Format == "json")
        WriteJsonLine(out, ZonesJson(log, figures));
    else
        out.Write(ZonesText(log, figures));
}

// The message, the one usage line of the command given (or of the tool), and
// where the whole help is: a newcomer's typo needs no page of options.
std::string UsageMessage(CLI::App& app, const std::string& message) {
    CLI::App* command = &app;
    std::string name = app.get_name();
    for (std::vector<CLI::App*> chosen; !(chosen = command->get_subcommands()).empty();) {
        command = chosen.front();
        name += " " + command->get_name();
    }
    const auto formatter = std::dynamic_pointer_cast<CLI::Formatter>(app.get_formatter());
    const std::string usage = formatter ? formatter->make_usage(command, name) : "";
    return "zelkstat: " + message + "\n" + usage + "Подробнее: " + name + " --help\n";
}

int RunCommand(const TCommandLine& line, const TOptions& options, TTextOut& out, TTextOut& err) {
    const TCategoryScheme scheme = SchemeOf(options);
    if (line.Summary->parsed()) return RunSummary(options, scheme, out, err);
    if (line.Slow->parsed()) RunSlow(options, out);
    if (line.Map->parsed()) RunMap(options, scheme);
    if (line.Report->parsed()) RunReport(options, scheme);
    if (line.Compare->parsed()) return RunCompare(options, scheme.Bounds, out, err);
    if (line.Zones->parsed()) RunZones(options, out);
    return ExitDone;
}

}  // namespace

int RunZelkstat(const std::vector<std::string>& arguments, TTextOut& out, TTextOut& err) {
    TOptions options;
    TCommandLine line(options);
    try {
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        line.App.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out.Write(line.App.help());
        return ExitDone;
    } catch (const CLI::CallForVersion&) {
        out.Write(line.App.version() + "\n");
        return ExitDone;
    } catch (const CLI::ParseError& error) {
        err.Write(UsageMessage(line.App, line.Message(error)));
        return ExitUsage;
    }

    try {
        return RunCommand(line, options, out, err);
    } catch (const TUsageError& error) {
        err.Write(UsageMessage(line.App, error.Message));
        return ExitUsage;
    } catch (const TOutputError& error) {
        err.Write("zelkstat: " + error.Message + "\n");
        return ExitUnreadable;
    } catch (const Exception& error) {
        err.Write(error.Message() + "\n");
        return ExitUnreadable;
    }
}
