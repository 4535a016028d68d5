/*
 * Shows wide message boxes and picks an exception's text by its dynamic type, turning narrow text
 * into UTF-16 for display.
 */
#include "error_box.h"

#include "code_page_text.h"
#include "errors.h"

int ShowMessageBox(HWND owner, const std::wstring& text, const wchar_t* title, UINT style) {
    return MessageBoxW(owner, text.c_str(), title, style);
}

std::wstring ErrorText(const std::exception& error) {
    if (const auto* known = dynamic_cast<const Exception*>(&error)) return WideFrom(known->Utf8Text(), CP_UTF8);
    return WideFromProgramText(error.what());
}
