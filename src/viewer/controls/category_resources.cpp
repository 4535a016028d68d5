#include "category_resources.h"

#include "settings_store.h"

RGBQUAD CategoryPalette[CategoryCount];
HBRUSH CategoryBrushes[CategoryCount];
std::wstring CategoryLabels[CategoryCount];

void RebuildCategoryResources() {
    for (int i = 0; i < CategoryCount; ++i) {
        const uint32_t color = Settings.Scheme.Colors[i];
        RGBQUAD& entry = CategoryPalette[i];
        entry.rgbBlue = BYTE(color >> 16);
        entry.rgbGreen = BYTE(color >> 8);
        entry.rgbRed = BYTE(color);

        HBRUSH old = CategoryBrushes[i];
        CategoryBrushes[i] = CreateSolidBrush(color);
        if (old) DeleteObject(old);
    }
    for (int i = 0; i < CategoryCount - 1; ++i) CategoryLabels[i] = CategoryLabel(i, Settings.Scheme.Bounds);
}
