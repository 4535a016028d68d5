#include "alternate_paint.h"

#include "category_resources.h"

void SetViewColors(TDIB8Picture& picture, const TAlternatePaint* paint) {
    if (paint)
        picture.SetColorTable(paint->PaletteCount, paint->Palette);
    else
        picture.SetColorTable(CategoryCount, CategoryResources.Palette);
}
