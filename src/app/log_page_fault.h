#pragma once
// A touch of the open log's view whose backing failed (a medium that fails
// or is gone) raises an in-page error, which no C++ handler can catch and
// MinGW has no __try for. This vectored handler shows the read-failure
// message naming the file and the system's reason (ShowFatalFailure), then
// ends the program with exit code 0, instead of the crash handler; on any
// thread. Installed first thing, before any log is mapped. The pass never touches the view (it reads
// with ReadFile and gets error codes), and the window thread checks the
// file's size before it does (CheckOpenLogWhole): this is the last resort.
void InstallLogPageFaultHandler();
