#pragma once
// The program's exception and the text rules of its error messages.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

// A failure whose message the user sees. Message() (and what()) is the text
// as the console and the logs of the tools have always had it; Utf8Text()
// is the same text whole, which the viewer shows, so that a path with
// characters outside the ANSI code page is not cut to '?'.
class Exception : public std::exception {
public:
    // A message already in UTF-8 (the analysis's and zelkstat's texts): both forms at once.
    explicit Exception(std::string message) : message_(message), utf8Text_(std::move(message)) {}
    // The viewer's own: its message in the ANSI code page, and the same text in UTF-8.
    Exception(std::string ansiMessage, std::string utf8Text)
        : message_(std::move(ansiMessage)), utf8Text_(std::move(utf8Text)) {}
    const std::string& Message() const { return message_; }
    const std::string& Utf8Text() const { return utf8Text_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
    std::string utf8Text_;
};

// The loader's messages, each with the file's path as its "%s". In the ANSI
// code page, as every narrow text of the program.
extern const char* const OpenFailedFormat;
extern const char* const SizeFailedFormat;
extern const char* const TooLargeFormat;
extern const char* const TooSmallFormat;
extern const char* const MappingFailedFormat;
extern const char* const ViewFailedFormat;
extern const char* const CorruptLogFormat;
// A FIFO, a device or a socket given as the log: its bytes are no file's.
extern const char* const NotRegularFileFormat;
// A read of the open log failed or found it shorter than when it was opened.
extern const char* const ReadFailedFormat;

// A message format with one "%s", applied to arg.
std::string FormatMessageText(const char* format, const std::string& arg);

// The system's text for an error code, given the characters the system
// returned: trailing NUL and blanks cut (never the first character), or
// "0x%08X: unknown error" when it returned none.
std::string SystemErrorTextFrom(const char* text, size_t length, uint32_t code);
