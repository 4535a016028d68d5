/*
 * Holds the formats of the loader's error messages and turns them, or the system's own error
 * characters, into finished strings. Neither function throws for a failed lookup or format: one
 * gives an empty string, the other a text with the code.
 */
#include "errors.h"

#include <cstdio>
#include <vector>

// "удалсь" is the program's own spelling of this message and is kept.
const char* const OpenFailedFormat = "Не удалсь открыть файл \"%s\"";
const char* const SizeFailedFormat = "Не удалось определить размер файла \"%s\"";
const char* const TooLargeFormat = "Файл \"%s\" слишком велик";
const char* const TooSmallFormat = "Файл \"%s\" слишком мал";
const char* const MappingFailedFormat = "Сбой при вызове CreateFileMapping для файла \"%s\"";
const char* const ViewFailedFormat = "Не удалось отобразить файл \"%s\" в память";
const char* const NotRegularFileFormat =
    "\"%s\" не является обычным файлом (это канал, устройство или сокет): лог читается только из файла";
const char* const ReadFailedFormat = "Не удалось прочитать файл \"%s\"";
const char* const CorruptLogFormat =
    "Файл \"%s\" повреждён, либо не является логом ZELK, либо его формат не поддерживается этой программой";

std::string FormatMessageText(const char* format, const std::string& arg) {
    // The first call only measures; the buffer then needs one more char for the terminating NUL,
    // which the returned string leaves out.
    const int length = std::snprintf(nullptr, 0, format, arg.c_str());
    if (length <= 0) return {};
    std::vector<char> text(size_t(length) + 1);
    std::snprintf(text.data(), text.size(), format, arg.c_str());
    return std::string(text.data(), size_t(length));
}

std::string SystemErrorTextFrom(const char* text, size_t length, uint32_t code) {
    if (length == 0) {
        // The fallback takes 25 characters and a NUL, so 32 are enough.
        char fallback[32];
        std::snprintf(fallback, sizeof fallback, "0x%08X: unknown error", unsigned(code));
        return fallback;
    }
    // Works by length, so text needs no terminating NUL: "Ok\r\n" with length 4 is cut to 2.
    auto trailing = [](char c) { return c == 0 || c == 9 || c == 10 || c == 13 || c == 32; };
    while (length > 1 && trailing(text[length - 1])) --length;
    return std::string(text, length);
}
