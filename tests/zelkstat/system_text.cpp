// The system's text for a Win32 error code, in UTF-8: what zelkstat.exe's
// messages give as their reason, for the scripts that check them (Wine's
// wording differs from Windows', so it is asked at run time).
//   system_text.exe CODE
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "code_page_text.h"
#include "sys_error.h"

int main(int argc, char** argv) {
    if (argc != 2) return 1;
    const std::string text = NarrowFrom(WideFrom(SysErrorText(DWORD(std::strtoul(argv[1], nullptr, 10))), CP_ACP), CP_UTF8);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
