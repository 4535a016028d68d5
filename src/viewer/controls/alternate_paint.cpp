#include "alternate_paint.h"

#include "category_resources.h"

const TAlternatePaint* AlternatePaint = nullptr;

void SetViewColors(TDIB8Picture& picture) {
    if (AlternatePaint)
        picture.SetColorTable(AlternatePaint->PaletteCount, AlternatePaint->Palette);
    else
        picture.SetColorTable(CategoryCount, CategoryPalette);
}
