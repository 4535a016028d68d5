/*
 * Turns commands into messages to the map view and text for the IDC_TOP_LBA control. Positions are
 * record indexes: a row times BlocksPerRow is the row's first record, and an index divided by
 * BlocksPerRow is its row. The layout is not kept here but read from the view, so a message that
 * changes it has to be sent before the read that relies on it.
 */
#include "navigation.h"

#include <string>

#include "block_search.h"
#include "block_size.h"
#include "goto_lba_dialog.h"
#include "lba_step.h"
#include "mapped_file.h"
#include "resource_ids.h"
#include "scan_log.h"
#include "vararuvido_ctls.h"

void ZoomBy(HWND view, const TOpenLog& log, TViewerSettings& settings, int32_t delta) {
    const int32_t size = ZoomedBlockSize(settings.BlockSize, delta);
    if (size == settings.BlockSize) return;
    settings.BlockSize = size;
    // The view keeps its first block in the top row where the new grid allows.
    SendMessageA(view, VIEW_RELAYOUT, 0, 0);
    // Has to follow the relayout, or the index would come from the old BlocksPerRow.
    ShowFirstBlockOnScreen(view, log);
}

void ShowFirstBlockOnScreen(HWND view, const TOpenLog& log) {
    const TMapLayout layout = ViewLayoutOf(view);
    const int64_t first = int64_t(layout.TopRow) * layout.BlocksPerRow;
    // An empty log gives 0 < 0, so the text stays as it was and no record is read.
    if (first < log.Log.RecordCount) ShowTopLba(view, log, int32_t(first));
}

void FindNextBlock(HWND view, const TOpenLog& log, const TPresentation& presentation, int n) {
    const TMapLayout layout = ViewLayoutOf(view);
    const int32_t start =
        SearchStartIndex(layout.TopRow, layout.MaxTopRow, layout.BlocksPerRow, log.Log.RecordCount);
    ShowFoundBlock(view, log, presentation.FindNext(n, start));
}

void ShowFoundBlock(HWND view, const TOpenLog& log, int32_t found) {
    if (found < 0) return;
    SendMessageA(view, VIEW_SCROLLTOROW, 0, found / ViewLayoutOf(view).BlocksPerRow);
    // With 100 blocks per row, found 250 scrolls to row 2, but the text gets record 250's LBA, not
    // that of record 200.
    ShowTopLba(view, log, found);
    SendMessageA(view, VIEW_SETSELECTION, 0, found);
}

void ShowTopLba(HWND view, const TOpenLog& log, int32_t index) {
    // Only the log is checked here; the caller keeps index within RecordCount.
    CheckOpenLogWhole(log);
    SetDlgItemTextA(GetParent(view), IDC_TOP_LBA, std::to_string(log.Log.Records[index].Lba).c_str());
}

void ShowMapFrame(HWND view, HWND strip) {
    const TMapLayout layout = ViewLayoutOf(view);
    SendMessageA(strip, SCALEVIEW_SETFRAME, WPARAM(int64_t(layout.TopRow) * layout.BlocksPerRow),
                 LPARAM(layout.VisibleBlocks));
}

void ShowScrolledMap(HWND view, HWND strip, const TOpenLog& log, int32_t index) {
    ShowTopLba(view, log, index);
    ShowMapFrame(view, strip);
}

void GoToLbaCommand(HWND view, const TOpenLog& log, std::string& lastInput) {
    const TLbaStep step = FindLbaStep(log.Log.Records, log.Log.RecordCount);
    const int32_t index = AskBlockByLba(GetParent(view), log.Log.Records, log.Log.RecordCount,
                                        step.Known ? step.Step : 1, lastInput);
    if (index < 0) return;
    const TMapLayout before = ViewLayoutOf(view);
    const int32_t row = index / before.BlocksPerRow;
    // With TopRow 10 and VisibleRows 5, rows 10 to 14 stay put and row 15 scrolls.
    if (row < before.TopRow || row >= before.TopRow + before.VisibleRows) {
        SendMessageA(view, VIEW_SCROLLTOROW, 0, row);
        // TopRow is read again because the map may stop at its last top row, above the row asked
        // for.
        ShowTopLba(view, log, ViewLayoutOf(view).TopRow * before.BlocksPerRow);
    }
    // The view frames it and reports it to the main window as a click.
    SendMessageA(view, VIEW_SETSELECTION, 0, index);
}
