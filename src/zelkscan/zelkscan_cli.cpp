#include "zelkscan_cli.h"

#include <filesystem>

#include "console.h"
#include "disk_list.h"
#include "disk_list_text.h"
#include "errors.h"
#include "log_output.h"
#include "program_version.h"
#include "scan_job.h"
#include "scan_messages.h"
#include "scan_header.h"
#include "scan_progress.h"
#include "stop_request.h"

namespace {

std::string UsageMessage(const TScanUsageError& error) {
    const std::string help = error.Command.empty() ? "zelkscan --help" : "zelkscan " + error.Command + " --help";
    return "zelkscan: " + error.Message + "\n" + ScanUsageLine(error.Command) + "Подробнее: " + help + "\n";
}

int RunList(const TScanOptions& options, TTextOut& out) {
    const std::vector<TDiskInfo> disks = ListDisks();
    out.Write(options.Json ? DiskListJson(disks) : DiskListText(disks));
    return ExitScanDone;
}

void RefuseLogOnDevice(const TBlockDevice& device, const std::string& log) {
    if (IsOnDevice(device, log)) throw Exception(LogOnDeviceText(log, device.Info().Path));
}

// A new log that failed before its first whole record keeps nothing worth
// keeping: it goes, so that no header-only file is left behind.
void RemoveLogWithoutRecords(std::unique_ptr<TLogOutput>& log, const std::string& path) {
    try {
        if (log->Size() > ScanHeaderLength) return;
    } catch (const Exception&) {
    }
    log.reset();
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::u8path(path), ignored);
}

// The progress goes straight to stderr, not through err's buffer.
void WriteProgress(const std::string& text) { WriteStderr(text); }

int RunScan(const TScanOptions& options, TTextOut& err, bool errIsTerminal) {
    std::unique_ptr<TBlockDevice> device = OpenBlockDevice(options.Device);
    CheckScanRange(device->Info(), options);
    RefuseLogOnDevice(*device, options.Log);
    // From before the log exists: a stop from now on leaves a marked log, never a bare file.
    CatchStopRequests(options.StopEvent);
    std::unique_ptr<TLogOutput> log =
        options.Resume ? OpenLogOutputToResume(options.Log) : CreateLogOutput(options.Log);
    TSteadyClock clock;
    TProgressReport report(errIsTerminal, WriteProgress);
    TScanProgress last;
    const TScanJob job{clock, [] { return StopRequested(); },
                       [&](const TScanProgress& progress) {
                           last = progress;
                           report.Update(progress);
                       },
                       "zelkscan " PROGRAM_VERSION_NUMBER};
    err.Flush();
    int code;
    try {
        code = ScanDevice(*device, *log, options, job, err);
    } catch (const Exception&) {
        // The terminal's line ends before the message comes under it.
        report.Finish(last);
        if (!options.Resume) RemoveLogWithoutRecords(log, options.Log);
        throw;
    }
    report.Finish(last);
    if (code == ExitScanStopped) err.Write("zelkscan: проверка остановлена; продолжить её: --resume\n");
    return code;
}

// The messages without the program's name before each line: what the
// program that started the scan shows under its own words.
std::string WithoutProgramName(const std::string& said) {
    const std::string name = "zelkscan: ";
    std::string text;
    for (size_t begin = 0; begin < said.size();) {
        size_t end = said.find('\n', begin);
        end = end == std::string::npos ? said.size() : end + 1;
        const bool named = said.compare(begin, name.size(), name) == 0;
        text += said.substr(named ? begin + name.size() : begin, end - begin - (named ? name.size() : 0));
        begin = end;
    }
    return text;
}

// --message-file: the messages of this run, whole or not at all; a file that
// cannot be written is said on stderr (the console is all that is left).
void LeaveMessages(const std::string& path, const std::string& said, TTextOut& err) {
    if (path.empty() || said.empty()) return;
    std::string reason;
    if (!WriteWholeFile(path, WithoutProgramName(said), reason))
        err.Write("zelkscan: не удалось записать сообщение в файл \"" + path + "\"\n" + reason + "\n");
}

int RunCommand(const TScanOptions& options, TTextOut& out, TTextOut& err, bool errIsTerminal) {
    try {
        switch (options.Command) {
        case TScanCommand::Help:
            out.Write(ScanHelpText(options.HelpOf));
            return ExitScanDone;
        case TScanCommand::Version:
            out.Write(ScanVersionText());
            return ExitScanDone;
        case TScanCommand::List:
            return RunList(options, out);
        case TScanCommand::Scan:
            return RunScan(options, err, errIsTerminal);
        }
    } catch (const TScanUsageError& error) {
        err.Write(UsageMessage(error));
        return ExitScanUsage;
    } catch (const Exception& error) {
        err.Write("zelkscan: " + error.Message() + "\n");
        return ExitScanFailed;
    }
    return ExitScanDone;
}

}  // namespace

int RunZelkscan(const std::vector<std::string>& arguments, TTextOut& out, TTextOut& err, bool errIsTerminal) {
    TScanOptions options;
    try {
        options = ParseScanArguments(arguments);
    } catch (const TScanUsageError& error) {
        err.Write(UsageMessage(error));
        return ExitScanUsage;
    }
    // What goes to stderr goes to the message file too (the progress goes past it).
    std::string said;
    int code;
    {
        TTextOut saying([&](const std::string& text) {
            err.Write(text);
            err.Flush();
            said += text;
        });
        code = RunCommand(options, out, saying, errIsTerminal);
    }
    LeaveMessages(options.MessageFile, said, err);
    return code;
}
