#pragma once
// A child window whose client area has a given size, for the tools and tests
// that show the program's controls outside the main dialog.
#include <windows.h>

#include <vector>

inline HWND CreateSizedChild(const char* className, HWND parent, int id, DWORD style, DWORD exStyle, int x, int y,
                             int clientWidth, int clientHeight) {
    RECT frame = {0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    if (style & WS_VSCROLL) frame.right += GetSystemMetrics(SM_CXVSCROLL);  // not counted by AdjustWindowRectEx
    return CreateWindowExA(exStyle, className, "", WS_CHILD | style, x, y, frame.right - frame.left,
                           frame.bottom - frame.top, parent, reinterpret_cast<HMENU>(INT_PTR(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

namespace control_window_detail {

inline INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A dialog template in memory: WORDs, with the item aligned to a DWORD.
class TTemplateWriter {
public:
    void Word(WORD value) { words_.push_back(value); }
    void DWord(DWORD value) {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    void Text(const char* text) {
        for (const char* c = text; *c; ++c) Word(WORD(static_cast<unsigned char>(*c)));
        Word(0);
    }
    void AlignToDWord() {
        if (words_.size() % 2) Word(0);
    }
    const WORD* Data() const { return words_.data(); }

private:
    std::vector<WORD> words_;
};

}  // namespace control_window_detail

// A modeless dialog in the main dialog's font (Tahoma 8) holding one control of
// className at the given place and size in dialog units, as the main dialog
// holds it, so that the control gets the size it has there.
inline HWND CreateControlDialog(const char* className, int id, DWORD style, DWORD exStyle, short x, short y,
                                short width, short height) {
    control_window_detail::TTemplateWriter t;
    t.DWord(WS_POPUP | WS_VISIBLE | DS_SETFONT);  // DLGTEMPLATE
    t.DWord(0);
    t.Word(1);  // one item
    t.Word(0);
    t.Word(0);
    t.Word(WORD(x + width + 10));
    t.Word(WORD(y + height + 10));
    t.Word(0);  // no menu
    t.Word(0);  // the standard dialog class
    t.Word(0);  // no caption
    t.Word(8);
    t.Text("Tahoma");
    t.AlignToDWord();
    t.DWord(WS_CHILD | style);  // DLGITEMTEMPLATE
    t.DWord(exStyle);
    t.Word(WORD(x));
    t.Word(WORD(y));
    t.Word(WORD(width));
    t.Word(WORD(height));
    t.Word(WORD(id));
    t.Text(className);
    t.Word(0);  // no text
    t.Word(0);  // no creation data
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.Data()), nullptr,
                                      control_window_detail::PlainDialogProc, 0);
}
