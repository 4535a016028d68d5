/*
 * Derives the palette, brushes and labels from a scheme, and moves them between holders so that
 * each brush handle has one owner to delete it.
 */
#include "category_resources.h"

#include <algorithm>

TCategoryResources& TCategoryResources::operator=(TCategoryResources&& other) noexcept {
    if (this == &other) return *this;
    // The handles held here must be deleted first, because the copy below overwrites them.
    FreeBrushes();
    std::copy(std::begin(other.Palette), std::end(other.Palette), Palette);
    std::copy(std::begin(other.Brushes), std::end(other.Brushes), Brushes);
    std::fill(std::begin(other.Brushes), std::end(other.Brushes), nullptr);  // they are this one's now
    std::move(std::begin(other.Labels), std::end(other.Labels), Labels);
    return *this;
}

void TCategoryResources::FreeBrushes() {
    for (HBRUSH& brush : Brushes) {
        if (brush) DeleteObject(brush);
        brush = nullptr;
    }
}

void RebuildCategoryResources(TCategoryResources& resources, const TCategoryScheme& scheme) {
    for (int i = 0; i < CategoryCount; ++i) {
        const uint32_t color = scheme.Colors[i];
        RGBQUAD& entry = resources.Palette[i];
        // A COLORREF keeps red in its low byte: 0x00112233 gives blue 0x11, green 0x22 and red
        // 0x33.
        entry.rgbBlue = BYTE(color >> 16);
        entry.rgbGreen = BYTE(color >> 8);
        entry.rgbRed = BYTE(color);

        HBRUSH old = resources.Brushes[i];
        resources.Brushes[i] = CreateSolidBrush(color);
        if (old) DeleteObject(old);
    }
    for (int i = 0; i < CategoryCount; ++i) resources.Labels[i] = CategoryLabel(i, scheme.Bounds);
}
