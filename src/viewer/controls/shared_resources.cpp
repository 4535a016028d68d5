#include "shared_resources.h"

#include "category_resources.h"
#include "resource_ids.h"
#include "settings_store.h"

HACCEL AccelTable;
HICON MainIcon;
HCURSOR ArrowCursor;
HCURSOR ViewCursor;
HCURSOR HandCursor;
HBRUSH BlackBrush;
HWND MainWindow;

wchar_t FileNameBuffer[FileNameBufferSize];

OPENFILENAMEW OpenLogDialog = [] {
    OPENFILENAMEW record = {};
    record.lpstrFilter = L"Журналы ZELK\0*.bin\0Любые файлы\0*.*\0";
    record.nFilterIndex = 1;
    record.lpstrFile = FileNameBuffer;
    record.nMaxFile = FileNameBufferSize - 1;
    record.lpstrInitialDir = L".\\";
    record.lpstrTitle = L"Открыть журнал";
    record.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING |
                   OFN_DONTADDTORECENT;
    record.lpstrDefExt = L"bin";
    return record;
}();

void InitOpenLogDialog() {
    // Systems before NT 5.0 know only the record without the three reserved fields.
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    const bool full = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
    OpenLogDialog.lStructSize = full ? sizeof(OPENFILENAMEW) : OPENFILENAME_SIZE_VERSION_400W;
}

void LoadSharedResources() {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    AccelTable = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDA_MAIN));
    MainIcon = LoadIconA(instance, "MAINICON");
    ArrowCursor = LoadCursorA(nullptr, IDC_ARROW);
    ViewCursor = LoadCursorA(instance, MAKEINTRESOURCEA(IDC_VIEW_CURSOR));
    HandCursor = LoadCursorA(instance, MAKEINTRESOURCEA(IDC_HAND_CURSOR));
    // Cleared so that the rebuild below deletes no stale brush.
    ZeroMemory(CategoryPalette, sizeof CategoryPalette);
    ZeroMemory(CategoryBrushes, sizeof CategoryBrushes);
    BlackBrush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RebuildCategoryResources();
    CategoryLabels[CategoryCount - 1] = CategoryLabel(CategoryCount - 1, CategoryScheme.Bounds);
}

void FreeSharedResources() {
    for (HBRUSH brush : CategoryBrushes) DeleteObject(brush);
    DeleteObject(BlackBrush);
    DestroyIcon(MainIcon);
    DestroyCursor(HandCursor);
    DestroyCursor(ViewCursor);
    DestroyCursor(ArrowCursor);
}
