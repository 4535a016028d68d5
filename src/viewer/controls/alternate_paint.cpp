/*
 * Loads the alternate paint's palette if the view has one, else the categories'; with neither, the
 * table stays as it was.
 */
#include "alternate_paint.h"

#include "category_resources.h"
#include "picture_window.h"
#include "view_source.h"

void SetViewColors(const TPictureWindowData& view) {
    if (view.Paint)
        view.Picture->SetColorTable(view.Paint->PaletteCount, view.Paint->Palette);
    else if (view.Source)
        view.Picture->SetColorTable(CategoryCount, view.Source->Categories->Palette);
}
