// zelkstat: the scan logs of the viewer, from the command line.
#include "console.h"
#include "errors.h"
#include "log_file.h"
#include "parallel_chunks.h"
#include "process_memory.h"
#include "zelkstat_cli.h"

int main(int argc, char** argv) {
    PrepareTheProcess();
    UseUserLanguage();
    LeaveLogMappingsToTheExit();
    KeepFreedMemoryToTheExit();
    KeepPassThreadsToTheExit();
    TTextOut out(WriteStdout), err(WriteStderr);
    int code = RunZelkstat(Utf8Arguments(argc, argv), out, err);
    try {
        out.Flush();
    } catch (const Exception& error) {
        // The last piece of the output failed: the results did not arrive.
        err.Write(error.Message() + "\n");
        code = ExitUnreadable;
    }
    err.Flush();
    return code;
}
