#pragma once
// A fault inside the view of a log (an in-page error: the medium failed or
// the file shrank) ends zelkstat.exe with the read-failure message naming
// the log and exit code 2, instead of the crash handler. The views are those
// TMappedFile keeps for the viewer's handler too (MappedFileAt).

// Installs the handler, once.
void WatchLogFaults();
