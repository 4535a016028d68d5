/*
 * Reads a range of sectors block by block, times each block and hands a record of it to a
 * TRecordSink. SurfaceScan makes a TScan for one run; its loop calls ReadNext, which reads through
 * ReadBlock and updates the counters in result_. The loop then writes records when due, reports
 * progress and asks whether to stop, in that order.
 */
#include "surface_scan.h"

#include <algorithm>

#include "aligned_buffer.h"
#include "record_sink.h"
#include "scan_record.h"

namespace {

struct TBlockRead {
    TReadResult Result = TReadResult::Done;
    int64_t Time = 0;  // microseconds, all attempts together
    uint32_t BytesRead = 0;
    std::string Reason;
};

// One block, read again while it fails and retries are left.
TBlockRead ReadBlock(TBlockDevice& device, uint64_t offset, uint32_t length, const TAlignedBuffer& buffer,
                     uint32_t retries, TScanClock& clock) {
    TBlockRead read;
    // The first read is attempt 0, so retries = 2 allows three reads.
    for (uint32_t attempt = 0;; ++attempt) {
        const int64_t start = clock.Microseconds();
        read.Result = device.Read(offset, length, buffer.Data(), read.BytesRead, read.Reason);
        read.Time += clock.Microseconds() - start;
        // Just Failed is worth another try; Done, EndOfDevice and Gone return at once.
        if (read.Result != TReadResult::Failed || attempt == retries) return read;
    }
}

// Good for one Run: the position and the counters in result_ are set in the constructor and not
// reset.
class TScan {
public:
    TScan(TBlockDevice& device, TLogOutput& log, const TScanPlan& plan, TScanClock& clock)
        : device_(device),
          plan_(plan),
          clock_(clock),
          sink_(log, plan.RecordsEnd),
          buffer_(size_t(plan.BlockSectors) * plan.SectorBytes, std::max<size_t>(ReadAlignment, plan.SectorBytes)) {
        // The smaller of the two keeps NextLba - FirstLba from wrapping below zero in the unsigned
        // share, should StartLba lie after FirstLba.
        result_.Progress.FirstLba = std::min(plan.StartLba, plan.FirstLba);
        result_.Progress.RunFirstLba = plan.FirstLba;
        result_.Progress.EndLba = plan.EndLba;
        result_.Progress.NextLba = plan.FirstLba;
    }

    TScanResult Run(const TStopCheck& stop, const TProgressSink& progress) {
        const int64_t start = clock_.Microseconds();
        int64_t lastWrite = start;
        for (bool last = false; !last && result_.Progress.NextLba < plan_.EndLba;) {
            last = ReadNext();
            const int64_t now = clock_.Microseconds();
            result_.Progress.Elapsed = now - start;
            // A block that takes longer than the period is written right after it ends; fast ones
            // gather until the period is over.
            if (now - lastWrite >= RecordWritePeriod) {
                sink_.Write();
                lastWrite = now;
            }
            if (progress) progress(result_.Progress);
            // Asked after the block is recorded, and not when ReadNext ended the scan, so that a
            // stop does not replace End = Gone.
            if (!last && stop && stop()) result_.End = TScanEnd::Stopped;
            last = last || result_.End == TScanEnd::Stopped;
        }
        // Writes what has gathered since the last periodic write, whichever way the loop ended.
        sink_.Write();
        return result_;
    }

private:
    // Reads and records the next block; true when the scan ends with it.
    bool ReadNext() {
        TScanProgress& progress = result_.Progress;
        const uint64_t lba = progress.NextLba;
        // The last block may be shorter: with EndLba 1000 and 256 sectors a block, the one at 768
        // has min(256, 232) = 232 sectors.
        const uint64_t sectors = std::min<uint64_t>(plan_.BlockSectors, plan_.EndLba - lba);
        const TBlockRead read = ReadBlock(device_, lba * plan_.SectorBytes, uint32_t(sectors * plan_.SectorBytes),
                                          buffer_, plan_.Retries, clock_);
        // The block gets no record and NextLba stays at it, so it does not count as read.
        if (read.Result == TReadResult::Gone) {
            result_.End = TScanEnd::Gone;
            result_.Reason = read.Reason;
            return true;
        }
        // The device ended exactly before this block; nothing was read, so there is nothing to
        // record.
        if (read.Result == TReadResult::EndOfDevice && read.BytesRead == 0) return true;
        const bool unreadable = read.Result == TReadResult::Failed;
        // The time spent on failed attempts is dropped: the fixed value is what marks the block as
        // unreadable in the log.
        const int64_t time = unreadable ? UnreadableBlockTime : read.Time;
        sink_.Add({int64_t(lba), time});
        // An unreadable block is counted here by its marker time and again in Unreadable, so the
        // two must not be added up.
        ++progress.Counts[size_t(ClassifyTime(time, DefaultBounds))];
        progress.Unreadable += unreadable;
        progress.BytesRead += unreadable ? 0 : read.BytesRead;
        progress.NextLba = lba + sectors;
        // A device shorter than it said: this block was its last.
        return read.Result == TReadResult::EndOfDevice;
    }

    TBlockDevice& device_;
    // A copy, so the scan does not depend on the caller's plan; the device and the clock are
    // references and must outlive it.
    const TScanPlan plan_;
    TScanClock& clock_;
    TRecordSink sink_;
    TAlignedBuffer buffer_;
    TScanResult result_;
};

}  // namespace

TScanResult SurfaceScan(TBlockDevice& device, TLogOutput& log, const TScanPlan& plan, TScanClock& clock,
                        const TStopCheck& stop, const TProgressSink& progress) {
    return TScan(device, log, plan, clock).Run(stop, progress);
}
