#include "navigation.h"

#include <string>

#include "block_search.h"
#include "block_size.h"
#include "goto_lba_dialog.h"
#include "lba_step.h"
#include "mapped_file.h"
#include "resource_ids.h"
#include "open_log.h"
#include "scan_log.h"
#include "settings_store.h"
#include "vararuvido_ctls.h"

void ZoomBy(HWND view, int32_t delta) {
    const int32_t size = ZoomedBlockSize(Settings.BlockSize, delta);
    if (size == Settings.BlockSize) return;
    Settings.BlockSize = size;
    // The view keeps its first block in the top row where the new grid allows.
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
}

void FindNextBlock(HWND view, const TPresentation& presentation, int n) {
    const TMapLayout layout = ViewLayoutOf(view);
    const int32_t start =
        SearchStartIndex(layout.TopRow, layout.MaxTopRow, layout.BlocksPerRow, OpenLog.Log.RecordCount);
    ShowFoundBlock(view, presentation.FindNext(n, start));
}

void ShowFoundBlock(HWND view, int32_t found) {
    if (found < 0) return;
    SendMessageA(view, VIEW_SCROLLTOROW, 0, found / ViewLayoutOf(view).BlocksPerRow);
    ShowTopLba(view, found);
}

void ShowTopLba(HWND view, int32_t index) {
    CheckOpenLogWhole();
    SetDlgItemTextA(GetParent(view), IDC_TOP_LBA, std::to_string(OpenLog.Log.Records[index].Lba).c_str());
}

void GoToLbaCommand(HWND view) {
    const TLbaStep step = FindLbaStep(OpenLog.Log.Records, OpenLog.Log.RecordCount);
    const int32_t index =
        AskBlockByLba(GetParent(view), OpenLog.Log.Records, OpenLog.Log.RecordCount, step.Known ? step.Step : 1);
    if (index < 0) return;
    const TMapLayout before = ViewLayoutOf(view);
    const int32_t row = index / before.BlocksPerRow;
    if (row < before.TopRow || row >= before.TopRow + before.VisibleRows) {
        SendMessageA(view, VIEW_SCROLLTOROW, 0, row);
        ShowTopLba(view, ViewLayoutOf(view).TopRow * before.BlocksPerRow);
    }
    // The view's own report of a click selects it in the main window.
    TViewNotify selected = {{view, UINT_PTR(GetDlgCtrlID(view)), VIEWN_SELECTED}, index};
    SendMessageA(GetParent(view), WM_NOTIFY, selected.Header.idFrom, LPARAM(&selected));
}
