// zelkscan: the surface scan of a disk, written as a log the viewer and
// zelkstat read. The same main for every platform.
#include "console.h"
#include "errors.h"
#include "scan_job.h"
#include "zelkscan_cli.h"

int main(int argc, char** argv) {
    PrepareTheProcess();
    UseUserLanguage();
    TTextOut out(WriteStdout), err(WriteStderr);
    int code = RunZelkscan(Utf8Arguments(argc, argv), out, err, StreamIsTerminal(TStream::Err));
    try {
        out.Flush();
    } catch (const Exception& error) {
        err.Write("zelkscan: " + error.Message() + "\n");
        code = ExitScanFailed;
    }
    err.Flush();
    return code;
}
