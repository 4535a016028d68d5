// zelkstat: the scan logs of the viewer, from the command line.
#include "console.h"
#include "log_file.h"
#include "zelkstat_cli.h"

int main(int argc, char** argv) {
    UseUserLanguage();
    LeaveLogMappingsToTheExit();
    TTextOut out(WriteStdout), err(WriteStderr);
    const int code = RunZelkstat(Utf8Arguments(argc, argv), out, err);
    out.Flush();
    err.Flush();
    return code;
}
