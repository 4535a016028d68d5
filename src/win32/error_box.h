#pragma once
// The program's one message box: wide, so that a path in its text shows
// whole, whichever code page the system has.
#include <windows.h>

#include <exception>
#include <string>

// The style of a failure's box: on top of the owner's whole thread, brought
// to the front even when the failure came from a background event.
constexpr UINT FailureBoxStyle = MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND;
// The style of a dialog's refusal of its input.
constexpr UINT RefusalBoxStyle = MB_OK | MB_ICONWARNING;

// Shows text in a message box and returns the button pressed.
int ShowMessageBox(HWND owner, const std::wstring& text, const wchar_t* title = L"Ошибка",
                   UINT style = FailureBoxStyle);

// What the user reads of a caught exception: an Exception's text whole; any
// other's what() as one of the program's narrow texts.
std::wstring ErrorText(const std::exception& error);
