/*
 * Converts text with two system calls each way: the first, given no buffer, measures the result,
 * and the second fills a string of that length. Program text passes through UTF-16 on its way to
 * UTF-8.
 */
#include "code_page_text.h"

std::wstring WideFrom(const std::string& text, UINT codePage) {
    // The system's call treats a source length of 0 as an error.
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), &wide[0], length);
    return wide;
}

std::string NarrowFrom(const std::wstring& wide, UINT codePage) {
    if (wide.empty()) return {};
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), &text[0], length, nullptr, nullptr);
    return text;
}

std::wstring WideFromProgramText(const std::string& text) { return WideFrom(text, ProgramTextCodePage); }

std::string Utf8FromProgramText(const std::string& text) { return NarrowFrom(WideFromProgramText(text), CP_UTF8); }
