#pragma once
// A touch of a log's view whose backing failed (a medium that fails or is
// gone) raises an in-page error, which no C++ handler can catch and MinGW
// has no __try for. This vectored handler shows the read-failure message
// naming the file and the system's reason (ShowFatalFailure), then ends the
// program with exit code 0, instead of the crash handler: on any thread, for
// the open log and the earlier one of a comparison alike. Installed first
// thing, before any log is mapped. The open and the pass read with ReadFile
// and get error codes, and the window thread checks the file's size before
// it touches the view (CheckOpenLogWhole): this is the last resort.
void InstallLogPageFaultHandler();
