#include "info_dialog_steps.h"

namespace {

// A key as the keyboard delivers it: to the focused window, or to the dialog
// when nothing in it has the focus.
void PostKey(HWND dialog, WPARAM key) {
    HWND target = GetFocus() ? GetFocus() : dialog;
    PostMessageA(target, WM_KEYDOWN, key, 1);
    PostMessageA(target, WM_KEYUP, key, 1 | 0xC0000000);
}

}  // namespace

TStep OnCaption(const std::string& caption, std::string name, std::function<void(HWND dialog)> act) {
    return {std::move(name), [caption, act] {
                HWND dialog = ThreadWindowWithCaption(caption);
                if (!dialog) return false;
                act(dialog);
                return true;
            }};
}

std::vector<TStep> ClosingWays(const std::string& caption) {
    return {
        OnCaption(caption, "press OK", [](HWND dialog) { ClickButton(GetDlgItem(dialog, IDOK)); }),
        OnCaption(caption, "press Enter", [](HWND dialog) { PostKey(dialog, VK_RETURN); }),
        OnCaption(caption, "press Esc", [](HWND dialog) { PostKey(dialog, VK_ESCAPE); }),
        OnCaption(caption, "use the close box", [](HWND dialog) { PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }),
    };
}
