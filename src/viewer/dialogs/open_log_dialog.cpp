/*
 * Runs the system's open-file dialog on one buffer that carries the previous path in and the
 * chosen path out, with the record built apart so that a caller can change it before showing the
 * dialog.
 */
#include "open_log_dialog.h"

#include <algorithm>
#include <vector>

namespace {

// Systems before NT 5.0 know only the record without the three reserved fields.
DWORD RecordSizeForSystem() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    const bool full = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
    return full ? sizeof(OPENFILENAMEW) : OPENFILENAME_SIZE_VERSION_400W;
}

}  // namespace

OPENFILENAMEW OpenLogDialogRecord(HWND owner, wchar_t* buffer) {
    OPENFILENAMEW record = {};
    record.lStructSize = RecordSizeForSystem();
    record.hwndOwner = owner;
    // Pairs of label and pattern, each ended by a null; the literal's own terminator adds the
    // second null that closes the list.
    record.lpstrFilter = L"Журналы ZELK\0*.bin\0Любые файлы\0*.*\0";
    record.nFilterIndex = 1;
    record.lpstrFile = buffer;
    record.nMaxFile = FileNameBufferSize - 1;
    record.lpstrInitialDir = L".\\";
    record.lpstrTitle = L"Открыть журнал";
    record.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING |
                   OFN_DONTADDTORECENT;
    record.lpstrDefExt = L"bin";
    return record;
}

std::wstring ChooseLogFile(HWND owner, const std::wstring& previous) {
    std::vector<wchar_t> buffer(FileNameBufferSize, L'\0');
    // Copies at most 1040 characters, so the last of the 1041 stays null and ends even a path cut
    // short.
    std::copy_n(previous.begin(), std::min<size_t>(previous.size(), FileNameBufferSize - 1), buffer.begin());
    OPENFILENAMEW record = OpenLogDialogRecord(owner, buffer.data());
    // Cancel and a failure of the dialog both come back as the empty string.
    if (!GetOpenFileNameW(&record)) return std::wstring();
    return buffer.data();
}
