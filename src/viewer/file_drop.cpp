/*
 * Sizes a buffer with one query, fills it with a second, then frees the drop handle.
 */
#include "file_drop.h"

#include <shellapi.h>

std::wstring TakeFirstDroppedFile(HDROP drop) {
    std::wstring path;
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0 && length > 0) {
        // One more for the terminator, which both lengths leave out.
        path.resize(length + 1);
        path.resize(DragQueryFileW(drop, 0, &path[0], length + 1));
    }
    DragFinish(drop);
    return path;
}
