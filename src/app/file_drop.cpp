/*
 * Reads a drop's first path and releases its handle.
 */
#include "file_drop.h"

#include <shellapi.h>

std::string TakeFirstDroppedFile(HDROP drop) {
    std::string path;
    const UINT length = DragQueryFileA(drop, 0, nullptr, 0);
    if (DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) > 0 && length > 0) {
        // The extra byte holds the terminating null, cut off below.
        path.resize(length + 1);
        path.resize(DragQueryFileA(drop, 0, &path[0], length + 1));
    }
    DragFinish(drop);
    return path;
}
