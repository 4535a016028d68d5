// Palette, brushes and labels rebuilt from the category table.
#include <gtest/gtest.h>

#include "category_resources.h"
#include "settings_store.h"
#include "viewer_values.h"

namespace {

class CategoryResourcesTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The tables go back before the rebuild, because the rebuild makes its brushes, palette
        // and labels from them. In the other order the next test would start with this test's
        // colours.
        Settings.Scheme.Bounds = DefaultBounds;
        Settings.Scheme.Colors = DefaultColors;
        RebuildCategoryResources();
    }
};

// Asks GDI for the brush's own colour. If GetObjectA fails, info stays zeroed and the result is
// black, so the tests check the handle with GetObjectType as well.
COLORREF BrushColor(HBRUSH brush) {
    LOGBRUSH info = {};
    GetObjectA(brush, sizeof info, &info);
    return info.lbColor;
}

TEST_F(CategoryResourcesTest, DefaultTablesGiveTheDefaultLabelsAndColours) {
    RebuildCategoryResources();
    const wchar_t* labels[] = {L"\u22643", L"\u226410", L"\u226450", L"\u2264150", L"\u2264500"};
    for (int i = 0; i < CategoryCount - 1; ++i) EXPECT_EQ(CategoryResources.Labels[i], labels[i]) << i;
    for (int i = 0; i < CategoryCount; ++i) {
        EXPECT_EQ(GetObjectType(CategoryResources.Brushes[i]), DWORD(OBJ_BRUSH));
        EXPECT_EQ(BrushColor(CategoryResources.Brushes[i]), DefaultColors[i]);
    }
    // Olive 0x008090: red 144, green 128, blue 0.
    EXPECT_EQ(CategoryResources.Palette[4].rgbRed, 144);
    EXPECT_EQ(CategoryResources.Palette[4].rgbGreen, 128);
    EXPECT_EQ(CategoryResources.Palette[4].rgbBlue, 0);
}

TEST_F(CategoryResourcesTest, RebuildReplacesEveryBrushAndFollowsTheTable) {
    RebuildCategoryResources();
    HBRUSH old[CategoryCount];
    // The handles are copied because the rebuild overwrites the array in place.
    std::copy(std::begin(CategoryResources.Brushes), std::end(CategoryResources.Brushes), old);

    Settings.Scheme.Colors = {0x01020304, 0x00FFFFFF, 0, 0, 0x00123456, 0x00ABCDEF};
    // Labels are in thousands, with halves rounded away from zero: 2500 gives 3, 1499 gives 1 and
    // -1500 gives -2.
    Settings.Scheme.Bounds = {2500, 1499, 0, -1500, 500000, INT64_MAX};
    RebuildCategoryResources();

    for (int i = 0; i < CategoryCount; ++i) {
        EXPECT_EQ(GetObjectType(old[i]), 0u) << "old brush " << i << " still exists";
        EXPECT_EQ(GetObjectType(CategoryResources.Brushes[i]), DWORD(OBJ_BRUSH));
    }
    EXPECT_EQ(BrushColor(CategoryResources.Brushes[4]), 0x00123456u);
    // A COLORREF is laid out as 0x00BBGGRR, so the low byte of 0x00123456 is red.
    EXPECT_EQ(CategoryResources.Palette[4].rgbRed, 0x56);
    EXPECT_EQ(CategoryResources.Palette[4].rgbGreen, 0x34);
    EXPECT_EQ(CategoryResources.Palette[4].rgbBlue, 0x12);
    EXPECT_EQ(CategoryResources.Palette[0].rgbBlue, 0x02) << "the top byte of a colour is not a palette byte";
    const wchar_t* labels[] = {L"\u22643", L"\u22641", L"\u22640", L"\u2264-2", L"\u2264500"};
    for (int i = 0; i < CategoryCount - 1; ++i) EXPECT_EQ(CategoryResources.Labels[i], labels[i]) << i;
}

}  // namespace
