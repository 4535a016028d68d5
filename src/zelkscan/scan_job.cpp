/*
 * Runs one scan from the checked options to the exit code. The range is planned and a fresh header
 * built first; on resume that header is compared with the log's, and the log then supplies the
 * start time, the next sector and the earlier unreadable count. The header is written before the
 * scan and rewritten after it, so a log always begins with one, even if the program dies midway.
 */
#include "scan_job.h"

#include <ctime>

#include "errors.h"
#include "log_resume.h"
#include "scan_header.h"
#include "scan_messages.h"

namespace {

uint64_t SectorsOf(const TDiskInfo& device) {
    // Rounds up, so an incomplete last sector counts: 1000 bytes in sectors of 512 give (1000 +
    // 511) / 512 = 2.
    return (device.SizeBytes + device.LogicalSector - 1) / device.LogicalSector;
}

// A range outside the disk is raised as a usage error of the scan command, not as an Exception
// like a failed log.
[[noreturn]] void BadRange(const std::string& message) { throw TScanUsageError{message, "scan"}; }

// [first, end) of the options on this device.
TScanPlan PlanOf(const TDiskInfo& device, const TScanOptions& options) {
    TScanPlan plan;
    const uint64_t sectors = SectorsOf(device);
    if (sectors == 0) throw Exception(EmptyDeviceText(device.Path));
    // Both begin at --from or 0; a resume later moves FirstLba alone, so StartLba still tells
    // where the whole range began.
    plan.StartLba = plan.FirstLba = options.From.value_or(0);
    // The end is exclusive, so the default is the sector count itself and --to may equal it.
    plan.EndLba = options.To.value_or(sectors);
    if (plan.FirstLba >= sectors)
        BadRange("Параметр --from (" + std::to_string(plan.FirstLba) + ") за концом диска: на нём " +
                 std::to_string(sectors) + " секторов, последний " + std::to_string(sectors - (sectors > 0)));
    if (plan.EndLba > sectors)
        BadRange("Параметр --to (" + std::to_string(plan.EndLba) + ") за концом диска: на нём " +
                 std::to_string(sectors) + " секторов");
    plan.BlockSectors = options.BlockSectors;
    plan.SectorBytes = device.LogicalSector;
    plan.Retries = options.Retries;
    // Records of a new log start right after the header.
    plan.RecordsEnd = ScanHeaderLength;
    return plan;
}

void WriteHeader(TLogOutput& log, const TScanHeader& header) {
    const std::string block = ScanHeaderBlock(header);
    // The block has the header's fixed length, so rewriting it at offset 0 does not touch the
    // records.
    log.WriteAt(0, block.data(), uint32_t(block.size()));
}

// The header's last state; a log that fails by now keeps its records.
void FinishHeader(TLogOutput& log, TScanHeader header, bool interrupted, uint64_t unreadable) {
    header.End = LocalDateTimeText(std::time(nullptr));
    header.Interrupted = interrupted;
    header.UnreadableBlocks = unreadable;
    WriteHeader(log, header);
    log.Flush();
}

}  // namespace

// Only the exceptions of PlanOf matter here; the plan is thrown away.
void CheckScanRange(const TDiskInfo& device, const TScanOptions& options) { (void)PlanOf(device, options); }

TScanHeader StartingHeader(const TDiskInfo& device, const TScanOptions& options, const std::string& program) {
    TScanHeader header;
    header.Model = device.Model;
    header.Serial = device.Serial;
    header.Device = device.Path;
    header.SizeSectors = SectorsOf(device);
    header.SizeBytes = device.SizeBytes;
    header.LogicalSector = device.LogicalSector;
    header.PhysicalSector = device.PhysicalSector;
    header.BlockSectors = options.BlockSectors;
    header.Start = LocalDateTimeText(std::time(nullptr));
    header.Program = program;
    return header;
}

int ScanDevice(TBlockDevice& device, TLogOutput& log, const TScanOptions& options, const TScanJob& job,
               TTextOut& err) {
    const TDiskInfo& info = device.Info();
    TScanPlan plan = PlanOf(info, options);
    // Built before the resume branch, because FindResumePoint compares it with the log's header.
    TScanHeader header = StartingHeader(info, options, job.Program);
    uint64_t earlierUnreadable = 0;
    if (options.Resume) {
        const TResumePoint point = FindResumePoint(log, options.Log, header);
        // The log keeps the time its first run began.
        header.Start = point.Header.Start;
        // A log without records leaves FirstLba at the start of the range.
        if (point.NextLba) plan.FirstLba = *point.NextLba;
        plan.RecordsEnd = point.RecordsEnd;
        earlierUnreadable = point.Unreadable;
        // A record cut by a power failure or a kill goes; the whole ones stay.
        if (log.Size() > point.RecordsEnd) log.Truncate(point.RecordsEnd);
    }
    header.UnreadableBlocks = earlierUnreadable;
    // On resume this also clears the end time and interruption mark of the earlier run.
    WriteHeader(log, header);
    if (plan.FirstLba >= plan.EndLba) plan.EndLba = plan.FirstLba;  // a finished log resumed: nothing left

    TScanResult result;
    try {
        result = SurfaceScan(device, log, plan, job.Clock, job.Stop, job.Progress);
    } catch (const Exception&) {
        // The log's own failure: its message is the one that counts.
        try {
            // The scan raised before result was assigned, so only the earlier count is known. A
            // second failure is swallowed, and the first one is rethrown below.
            FinishHeader(log, header, true, earlierUnreadable);
        } catch (const Exception&) {
        }
        throw;
    }
    const uint64_t unreadable = earlierUnreadable + result.Progress.Unreadable;
    // Comes before any exit code is chosen, so a stopped scan or a vanished device also leaves a
    // finished header.
    FinishHeader(log, header, result.End != TScanEnd::Done, unreadable);
    if (result.End == TScanEnd::Gone) {
        err.Write(DeviceGoneText(info.Path, result.Reason) + "\n");
        return ExitScanFailed;
    }
    if (result.End == TScanEnd::Stopped) return ExitScanStopped;
    // The total decides, not this run alone: 2 unreadable blocks from before and none now still
    // give ExitScanUnreadable.
    return unreadable > 0 ? ExitScanUnreadable : ExitScanDone;
}
