#pragma once
// The tool's ends towards the system: its arguments, its two output streams
// and the files it writes, all in UTF-8 on its side.
#include <cstdint>
#include <string>
#include <vector>

// What the process sets before anything else: a closed pipe is a write
// error, not a signal (natively); DLLs come only from the system folder
// (Windows).
void PrepareTheProcess();

// The command line without the program name, in UTF-8 (on Windows from the
// wide command line, so that any path survives).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Writes to stdout or stderr: UTF-8 bytes, except that a Windows console gets
// the text through WriteConsoleW, right whatever its code page. The first
// failed write of stdout raises Exception naming the standard output with
// the system's reason, and later ones write nothing; stderr's failures have
// nowhere to go.
void WriteStdout(const std::string& text);
void WriteStderr(const std::string& text);

// The system's write behind them: false with the system's reason.
enum class TStream { Out, Err };
bool WriteStream(TStream stream, const std::string& text, std::string& reason);
// Whether the stream is a terminal (a console), where a line can be redrawn.
bool StreamIsTerminal(TStream stream);

// Writes bytes as the whole content of the file at path: a regular file (or
// none yet) through a temporary file beside it that then replaces it, so
// that the file is whole or as it was (through symbolic links to their final
// target; a replaced file keeps its mode or attributes); a device, a FIFO or
// the standard output directly. Never a folder or a disk. On failure false,
// and reason holds the system's text.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& reason);

// The user's language for the system's texts (natively strerror's; numbers,
// times and the rest keep the C locale, numbers their ".").
void UseUserLanguage();
