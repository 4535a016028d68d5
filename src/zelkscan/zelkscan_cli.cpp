#include "zelkscan_cli.h"

#include "console.h"
#include "disk_list.h"
#include "disk_list_text.h"
#include "errors.h"
#include "log_output.h"
#include "program_version.h"
#include "scan_job.h"
#include "scan_messages.h"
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

// The progress goes straight to stderr, not through err's buffer.
void WriteProgress(const std::string& text) { WriteStderr(text); }

int RunScan(const TScanOptions& options, TTextOut& err, bool errIsTerminal) {
    std::unique_ptr<TBlockDevice> device = OpenBlockDevice(options.Device);
    CheckScanRange(device->Info(), options);
    RefuseLogOnDevice(*device, options.Log);
    // From before the log exists: a stop from now on leaves a marked log, never a bare file.
    CatchStopRequests();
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
        throw;
    }
    report.Finish(last);
    if (code == ExitScanStopped) err.Write("zelkscan: проверка остановлена; продолжить её: --resume\n");
    return code;
}

}  // namespace

int RunZelkscan(const std::vector<std::string>& arguments, TTextOut& out, TTextOut& err, bool errIsTerminal) {
    TScanOptions options;
    try {
        options = ParseScanArguments(arguments);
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
