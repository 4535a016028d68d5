/*
 * Keeps a growth state beside an open log and brings the two up to date at each look. The
 * constructor fills the state from the mapped view; Look then reads size and header through the
 * file handle, lets TakeLook judge them against that state, and acts on the step: raise, map a
 * longer view, or parse the log whole.
 */
#include "log_follower.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "log_read.h"
#include "mapped_file.h"
#include "scan_log_loader.h"
#include "sys_error.h"

namespace {

// The file's size and first span bytes now, through its own handle.
TLogLook LookAtFile(const TMappedFile& file, uint32_t span, int64_t now) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.FileHandle, &size)) RaiseError(SizeFailedFormat, file.Path, true);
    TLogLook look;
    look.Size = uint64_t(size.QuadPart);
    look.Time = now;
    // A file shorter than the span gives what it has: span 512 and size 100 read 100 bytes.
    look.HeaderBytes.resize(size_t(std::min<uint64_t>(span, look.Size)));
    ReadLogBytes(file.FileHandle, file.Path, look.Size, 0, &look.HeaderBytes[0], DWORD(look.HeaderBytes.size()));
    return look;
}

}  // namespace

TLogFollower::TLogFollower(const TOpenLog& open, int64_t now) {
    growth_.FileName = open.Log.FileName;
    growth_.Size = open.File->SizeLow;
    growth_.RecordsOffset = uint32_t(reinterpret_cast<const uint8_t*>(open.Log.Records) - open.File->Data);
    growth_.RecordCount = open.Log.RecordCount;
    growth_.HeaderBytes.assign(reinterpret_cast<const char*>(open.File->Data), HeaderSpan(growth_.RecordsOffset));
    growth_.LastChangeTime = now;
}

TGrowthStep TLogFollower::Look(TOpenLog& open, int64_t now, const std::function<void()>& beforeRelease,
                               bool writerGone) {
    // Not to be used after TakeGrownView, which may release the earlier view.
    const TMappedFile& file = *open.File;
    if (growth_.Growing) RaiseIfShorter(file.FileHandle, file.Path, growth_.Size);  // today's message for a shrink
    TLogLook look = LookAtFile(file, HeaderSpan(growth_.RecordsOffset), now);
    look.WriterGone = writerGone;
    const TGrowthStep step = TakeLook(growth_, look);
    // Raised before the view is touched, so a failed look leaves open's records as they were.
    if (step.ErrorFormat) RaiseError(step.ErrorFormat, file.Path, false);
    if (step.HasNewRecords()) TakeGrownView(open, int32_t(step.EndOfNewRecords), beforeRelease);
    // From now on an ordinary log: today's checks, and its header as they read it.
    if (step.Stopped) ParseScanLog(open);
    return step;
}
