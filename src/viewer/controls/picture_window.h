#pragma once
// The record that the block map view and the overview strip keep in extra
// slot 0: their own device context, their picture and how they paint it.
#include <windows.h>

#include <memory>

#include "DIB8picture.h"

struct TAlternatePaint;
struct TViewSource;

// The block map view keeps a record derived from this one: it is deleted through this type.
struct TPictureWindowData {
    virtual ~TPictureWindowData() = default;
    HDC WindowDC = nullptr;                 // the window's own context (CS_OWNDC), kept for its whole life
    std::unique_ptr<TDIB8Picture> Picture;  // the client's size (the map's anew at WM_SIZE), black until a source comes
    const TAlternatePaint* Paint = nullptr;  // the owner's, borrowed; null: the categories of the log
    const TViewSource* Source = nullptr;     // the owner's, borrowed; null: nothing to show yet
};

// For WM_CREATE: record (the strip's own, or the view's derived one), stored in
// slot 0 and owned by the window from now on, with a picture of the client area.
TPictureWindowData& CreatePictureWindowData(
    HWND window, std::unique_ptr<TPictureWindowData> record = std::make_unique<TPictureWindowData>());
// For WM_SIZE: a picture of width x height (both positive) in place of the
// old one, holding the old one's pixels scaled to it by the nearest pixel,
// so that what was shown stays until it is painted anew. The colour table
// is the caller's to set again.
void ResizePicture(TPictureWindowData& record, int32_t width, int32_t height);
// For WM_DESTROY: the picture, the context and the record, in this order.
void DestroyPictureWindowData(HWND window);

// Writes straight into the picture's pixels: first what GDI still owes it.
TIndexCanvas FlushedCanvas(const TDIB8Picture& picture);
