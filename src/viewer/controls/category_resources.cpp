#include "category_resources.h"

#include "settings_store.h"

TCategoryResources CategoryResources;

void RebuildCategoryResources() {
    for (int i = 0; i < CategoryCount; ++i) {
        const uint32_t color = Settings.Scheme.Colors[i];
        RGBQUAD& entry = CategoryResources.Palette[i];
        entry.rgbBlue = BYTE(color >> 16);
        entry.rgbGreen = BYTE(color >> 8);
        entry.rgbRed = BYTE(color);

        HBRUSH old = CategoryResources.Brushes[i];
        CategoryResources.Brushes[i] = CreateSolidBrush(color);
        if (old) DeleteObject(old);
    }
    for (int i = 0; i < CategoryCount - 1; ++i) CategoryResources.Labels[i] = CategoryLabel(i, Settings.Scheme.Bounds);
}
