#include "terms_dialog.h"

#include <string>

#include "dll_search.h"
#include "resource_ids.h"
#include "scope_exit.h"
#include "window_record.h"

namespace {

constexpr const char* TermsName = "ANTILICENSE";  // the dialog and the document
constexpr const char* DocumentType = "RTF";
constexpr const wchar_t* RichEditLibrary = L"riched32.dll";
constexpr int TextMargin = 10;  // pixels between the text and the control's border

HINSTANCE Module() { return GetModuleHandleA(nullptr); }

// The document as a NUL-terminated string of our own: a resource is not
// terminated. Empty when the program carries no document.
std::string LoadTermsDocument() {
    HRSRC found = FindResourceA(Module(), TermsName, DocumentType);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(Module(), found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    std::string document(static_cast<const char*>(bytes), SizeofResource(Module(), found));
    FreeResource(loaded);
    return document;
}

void ShowDocument(HWND dialog, const char* document) {
    HWND text = GetDlgItem(dialog, IDC_TERMS_TEXT);
    RECT area;
    GetClientRect(text, &area);
    InflateRect(&area, -TextMargin, -TextMargin);
    SendMessageA(text, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&area));
    // A text that begins with "{\rtf" is read as RTF and shown formatted.
    SendMessageA(text, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(document));
    SendMessageA(text, EM_SETSEL, WPARAM(-1), 0);
}

void OnTermsCommand(HWND dialog, WORD command) {
    if (command == IDOK || command == IDCANCEL) EndDialog(dialog, 0);
}

// WM_INITDIALOG's lParam is the document's text.
INT_PTR HandleTermsMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            ShowDocument(dialog, reinterpret_cast<const char*>(lParam));
            return TRUE;  // the focus goes to the first tab stop, the OK button
        case WM_COMMAND: OnTermsCommand(dialog, LOWORD(wParam)); break;
    }
    return FALSE;
}

}  // namespace

// The class owns its icon and cursor from registration to unregistration.
bool RegisterTermsDialogClass() {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefDlgProcA;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = Module();
    windowClass.hIcon = LoadIconA(Module(), "COPYLEFT");
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = TERMS_DIALOG_CLASS;
    return RegisterClassExA(&windowClass) != 0;
}

void UnregisterTermsDialogClass() {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExA(Module(), TERMS_DIALOG_CLASS, &windowClass)) return;
    UnregisterClassA(TERMS_DIALOG_CLASS, Module());
    DestroyIcon(windowClass.hIcon);
    DestroyCursor(windowClass.hCursor);
}

void ShowTermsDialog(HWND owner) {
    // Loading the library registers the RICHEDIT class that the template names;
    // it is released again when the dialog has closed.
    HMODULE richEdit = LoadSystemLibrary(RichEditLibrary);
    TScopeExit release([richEdit] {
        if (richEdit) FreeLibrary(richEdit);
    });
    const std::string document = LoadTermsDocument();
    DialogBoxParamA(Module(), TermsName, owner, GuardedDialogProc<HandleTermsMessage>,
                    reinterpret_cast<LPARAM>(document.c_str()));
}
