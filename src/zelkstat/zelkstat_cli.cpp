#include "zelkstat_cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>

#include "command_output.h"
#include "console.h"
#include "errors.h"
#include "log_exports.h"
#include "log_file.h"
#include "number_text.h"
#include "parallel_chunks.h"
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

struct TOptions {
    std::vector<std::string> Logs;
    std::string OldLog, NewLog;
    std::string Format = "text";
    std::string Bounds;
    std::string Over;
    int32_t Gap = 1;
    std::string SectorSize = "512", FsBlockSize = "4096";
    std::string Output;
    int32_t Width = DefaultMapWidth, Height = 0;
    bool FailIfWorse = false;
    int32_t Threads = 0;  // 0: PassThreadCount()
};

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

CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description) {
    CLI::App* command = app.add_subcommand(name, description)->group("Команды");
    command->set_help_flag("-h,--help", "Показать эту справку и выйти");
    return command;
}

void AddBounds(CLI::App* command, TOptions& options) {
    command
        ->add_option("--bounds", options.Bounds,
                     "Границы категорий B1,B2,B3,B4,B5 в мс, строго возрастающие (иначе сохранённые "
                     "настройки просмотрщика или стандартные 3,10,50,150,500)")
        ->type_name("B1,..,B5");
}

void AddFormat(CLI::App* command, TOptions& options, const std::string& formats) {
    command->add_option("--format", options.Format, "Формат вывода: " + formats + " (по умолчанию text)")
        ->type_name("FORMAT");
}

void AddThreads(CLI::App* command, TOptions& options) {
    command
        ->add_option("--threads", options.Threads,
                     "Число потоков прохода по записям (по умолчанию все процессоры или ZELK_THREADS)")
        ->type_name("N");
}

int ThreadsOf(const TOptions& options) {
    if (options.Threads == 0) return PassThreadCount();
    if (options.Threads < 1 || options.Threads > MaxThreads)
        throw TUsageError{"Число потоков --threads должно быть от 1 до " + std::to_string(MaxThreads)};
    return options.Threads;
}

void CheckFormat(const TOptions& options, std::initializer_list<const char*> allowed) {
    for (const char* name : allowed)
        if (options.Format == name) return;
    throw TUsageError{"Неизвестный формат вывода «" + options.Format + "»"};
}

uint32_t ParseBlockSize(const std::string& text, const char* what) {
    uint32_t bytes = 0;
    if (!ParseBlockSizeText(text, bytes))
        throw TUsageError{std::string(what) + " должен быть степенью двойки от 256 до 65536, а не «" + text + "»"};
    return bytes;
}

void ApplyBounds(const TOptions& options) {
    if (options.Bounds.empty()) return;
    std::string reason;
    if (!ParseBoundsOption(options.Bounds, CategoryBounds, reason))
        throw TUsageError{"Неверные границы категорий «" + options.Bounds + "»: " + reason};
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
// results come in the order given, up to the first log that could not be
// opened, whose reason ends them.
void RunSummary(const TOptions& options, TTextOut& out) {
    CheckFormat(options, {"text", "csv", "json"});
    std::vector<std::unique_ptr<TLogFile>> files;
    std::string failure;
    for (const std::string& path : options.Logs) {
        try {
            files.emplace_back(new TLogFile(path));
        } catch (const Exception& error) {
            failure = error.Message();
            break;
        }
    }
    std::vector<TLogRecords> logs;
    for (const auto& file : files) logs.push_back({file->Log().Records, file->Log().Count});
    const std::vector<TLogSummary> summaries = SummarizeLogs(logs, ThreadsOf(options));
    for (const auto& file : files) file->CheckWhole();
    if (options.Format == "csv") out.Write(SummaryCsvHeader());
    for (size_t i = 0; i < files.size(); ++i) {
        const TLog& log = files[i]->Log();
        if (options.Format == "csv")
            out.Write(SummaryCsvRow(log, summaries[i]));
        else if (options.Format == "json")
            WriteJsonLine(out, SummaryJson(log, summaries[i]));
        else
            out.Write((i > 0 ? "\n" : "") + SummaryText(log, summaries[i]));
    }
    if (!failure.empty()) throw Exception(failure);
}

void RunSlow(const TOptions& options, TTextOut& out) {
    CheckFormat(options, {"text", "csv", "json", "badblocks"});
    int64_t over = 0;
    if (!ParseMilliseconds(options.Over, over))
        throw TUsageError{"Порог --over должен быть числом миллисекунд, а не «" + options.Over + "»"};
    if (options.Gap < 1) throw TUsageError{"Разрыв --gap должен быть не меньше 1"};
    const uint32_t sectorSize = ParseBlockSize(options.SectorSize, "Размер сектора --sector-size");
    const uint32_t fsBlockSize = ParseBlockSize(options.FsBlockSize, "Размер блока --fs-block-size");

    TSlowListOptions list;
    list.Over = over;
    list.Gap = options.Gap;
    list.Format = options.Format == "badblocks" ? TSlowFormat::BadBlocks
                  : options.Format == "csv"     ? TSlowFormat::Csv
                  : options.Format == "json"    ? TSlowFormat::Json
                                                : TSlowFormat::Text;
    list.SectorSize = sectorSize;
    list.FsBlockSize = fsBlockSize;
    TLogFile file(options.Logs[0]);
    list.Threads = ThreadsOf(options);
    // Step 1 comes after the pass, before the first line.
    BlamingAShrink({&file}, [&] {
        WriteSlowList(file.Log(), list, out, [&](int step, int) {
            if (step == 1) file.CheckWhole();
        });
    });
}

TMapPlan CheckedMapPlan(const TOptions& options, int32_t records) {
    TMapPlan plan;
    std::string reason;
    if (!PlanCheckedMap(records, options.Width, options.Height, plan, reason)) throw TUsageError{reason};
    return plan;
}

void RunMap(const TOptions& options) {
    TLogFile file(options.Logs[0]);
    RefuseOutputOverLog(options.Output, file);
    const TLog& log = file.Log();
    const std::string png = SurfaceMapPng(log, CheckedMapPlan(options, log.Count), ThreadsOf(options));
    file.CheckWhole();
    WriteOutputFile(options.Output, png);
}

void RunReport(const TOptions& options) {
    TLogFile file(options.Logs[0]);
    RefuseOutputOverLog(options.Output, file);
    const TLog& log = file.Log();
    const std::string html = ReportHtml(log, CheckedMapPlan(options, log.Count), ThreadsOf(options));
    file.CheckWhole();
    WriteOutputFile(options.Output, html);
}

void RequireRising(const TLog& log) {
    const int32_t index = FirstRecordOutOfOrder(log.Records, log.Count);
    if (index < 0) return;
    throw Exception("LBA в логе \"" + log.Path + "\" не возрастают: запись " + std::to_string(index) + " (LBA " +
                    std::to_string(log.Records[index].Lba) + ") не больше предыдущей (LBA " +
                    std::to_string(log.Records[index - 1].Lba) + "); сравнивать можно только логи с растущими LBA");
}

int RunCompare(const TOptions& options, TTextOut& out) {
    CheckFormat(options, {"text", "csv", "json"});
    TLogFile before(options.OldLog), after(options.NewLog);
    BlamingAShrink({&before, &after}, [&] {
        RequireRising(before.Log());
        RequireRising(after.Log());
    });
    const TComparison comparison =
        CompareScans(before.Log().Records, before.Log().Count, after.Log().Records, after.Log().Count,
                     ThreadsOf(options));
    before.CheckWhole();
    after.CheckWhole();
    if (options.Format == "csv")
        WriteCompareCsv(comparison, ThreadsOf(options), out);
    else if (options.Format == "json")
        WriteCompareJson(before.Log(), after.Log(), comparison, ThreadsOf(options), out);
    else
        WriteCompareText(before.Log(), after.Log(), comparison, ThreadsOf(options), out);
    return options.FailIfWorse && comparison.WorseBlocks > 0 ? ExitWorse : ExitDone;
}

// CLI11's own texts are English: the Russian reason, then what it names.
std::string RussianParseError(const CLI::ParseError& error, const std::vector<std::string>& arguments) {
    std::string detail = error.what();
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
        const size_t end = detail.find(" is required");
        if (detail.rfind("A subcommand", 0) == 0 || detail.find("subcommand") != std::string::npos)
            return !arguments.empty() && arguments[0].rfind('-', 0) != 0
                       ? "Неизвестная команда «" + arguments[0] + "»"
                       : "Не задана команда";
        return "Не задан обязательный аргумент " + detail.substr(0, end);
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error))
        return "Лишние аргументы: " + detail.substr(detail.find(':') == std::string::npos ? 0 : detail.find(':') + 2);
    if (dynamic_cast<const CLI::ConversionError*>(&error)) return "Неверное число: " + detail;
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) return "Неверное число значений: " + detail;
    return "Неверные аргументы: " + detail;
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

}  // namespace

int RunZelkstat(const std::vector<std::string>& arguments, TTextOut& out, TTextOut& err) {
    // Each run starts from the viewer's settings, or the defaults.
    CategoryBounds = DefaultBounds;
    CategoryColors = DefaultColors;
    LoadViewerCategorySettings();

    CLI::App app("zelkstat: сводки, медленные блоки, карта поверхности, отчёт и сравнение логов проверки ZELK",
                 "zelkstat");
    app.option_defaults()->group("Параметры");
    app.set_help_flag("-h,--help", "Показать эту справку и выйти");
    SetRussianLabels(app);
    app.require_subcommand(1, 1);
    app.footer(
        "Коды выхода: 0 готово, 1 неверные аргументы, 2 лог не прочитан, 3 при --fail-if-worse есть "
        "блоки, ставшие медленнее.");
    TOptions options;

    CLI::App* summary = AddCommand(app, "summary", "Сводка по каждому логу: категории, доли, перцентили времени");
    summary->add_option("LOG", options.Logs, "Файлы логов")->required()->type_name("");
    AddFormat(summary, options, "text, csv, json (по строке или объекту на лог)");
    AddBounds(summary, options);
    AddThreads(summary, options);

    CLI::App* slow = AddCommand(app, "slow", "Блоки медленнее порога, слитые в диапазоны");
    slow->add_option("LOG", options.Logs, "Файл лога")->required()->expected(1)->type_name("");
    slow->add_option("--over", options.Over, "Порог в мс: блоки медленнее него")->required()->type_name("MS");
    slow->add_option("--gap", options.Gap,
                     "Сливать медленные блоки, отстоящие не более чем на N записей (по умолчанию 1: только соседние)")
        ->type_name("N");
    AddFormat(slow, options, "text, csv, json, badblocks (номера блоков файловой системы для e2fsck -l)");
    slow->add_option("--sector-size", options.SectorSize, "Байт в секторе LBA (по умолчанию 512)")->type_name("BYTES");
    slow->add_option("--fs-block-size", options.FsBlockSize,
                     "Байт в блоке файловой системы для badblocks (по умолчанию 4096)")
        ->type_name("BYTES");
    AddBounds(slow, options);
    AddThreads(slow, options);

    CLI::App* map = AddCommand(app, "map", "Картинка PNG всей поверхности");
    map->add_option("LOG", options.Logs, "Файл лога")->required()->expected(1)->type_name("");
    map->add_option("-o", options.Output, "Файл PNG")->required()->type_name("FILE");
    map->add_option("--width", options.Width, "Ширина в клетках (по умолчанию 1024)")->type_name("W");
    map->add_option("--height", options.Height, "Высота в клетках (по умолчанию картинка не выше квадрата)")
        ->type_name("H");
    AddBounds(map, options);
    AddThreads(map, options);

    CLI::App* report = AddCommand(app, "report", "Отчёт HTML для заказчика, одним файлом");
    report->add_option("LOG", options.Logs, "Файл лога")->required()->expected(1)->type_name("");
    report->add_option("-o", options.Output, "Файл HTML")->required()->type_name("FILE");
    AddBounds(report, options);
    AddThreads(report, options);

    CLI::App* compare = AddCommand(app, "compare", "Сравнение двух проверок одного диска по LBA");
    compare->add_option("OLD", options.OldLog, "Старый лог")->required()->type_name("");
    compare->add_option("NEW", options.NewLog, "Новый лог")->required()->type_name("");
    AddFormat(compare, options, "text, csv (диапазоны, ставшие медленнее), json");
    compare->add_flag("--fail-if-worse", options.FailIfWorse,
                      "Код выхода 3, если хоть один блок перешёл в более медленную категорию");
    AddBounds(compare, options);
    AddThreads(compare, options);

    try {
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out.Write(app.help());
        return ExitDone;
    } catch (const CLI::ParseError& error) {
        err.Write(UsageMessage(app, RussianParseError(error, arguments)));
        return ExitUsage;
    }

    try {
        ApplyBounds(options);
        if (summary->parsed()) RunSummary(options, out);
        if (slow->parsed()) RunSlow(options, out);
        if (map->parsed()) RunMap(options);
        if (report->parsed()) RunReport(options);
        if (compare->parsed()) return RunCompare(options, out);
        return ExitDone;
    } catch (const TUsageError& error) {
        err.Write(UsageMessage(app, error.Message));
        return ExitUsage;
    } catch (const TOutputError& error) {
        err.Write("zelkstat: " + error.Message + "\n");
        return ExitUnreadable;
    } catch (const Exception& error) {
        err.Write(error.Message() + "\n");
        return ExitUnreadable;
    }
}
