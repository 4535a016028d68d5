#pragma once
// The 8-bit code pages the tools meet, to and from UTF-8: the log's header
// text is in the OEM code page 866, the viewer's own texts in 1251.
#include <string>

std::string Utf8FromCp866(const std::string& text);
std::string Utf8FromCp1251(const std::string& text);
// UTF-8 into code page 866 (the header a scan writes): a character the code
// page lacks, or a byte that is no valid UTF-8, becomes '?'.
std::string Cp866FromUtf8(const std::string& text);
// UTF-16 on Windows, UTF-32 elsewhere; invalid units become U+FFFD.
std::string Utf8FromWide(const std::wstring& text);
void AppendUtf8(std::string& out, char32_t code);
