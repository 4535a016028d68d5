#pragma once
// The program's exception and the text rules of its error messages.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

// A failure whose message the user sees.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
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
