// zelkstat map: the plan of the picture, and the PNG decoded back.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>

#include <cerrno>
#include <cstring>
#pragma GCC diagnostic pop

#include "categories.h"
#include "surface_map.h"
#include "zelkstat_fixture.h"

namespace {

struct TPixels {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;
    uint32_t At(int x, int y) const {  // as 0x00BBGGRR
        const uint8_t* p = &Rgb[size_t(3 * (y * Width + x))];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
};

TPixels DecodePng(const std::string& png) {
    TPixels pixels;
    int channels = 0;
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()), int(png.size()),
                                                &pixels.Width, &pixels.Height, &channels, 3);
    if (!data) return pixels;
    pixels.Rgb.assign(data, data + 3 * pixels.Width * pixels.Height);
    stbi_image_free(data);
    return pixels;
}

TEST(MapTest, PlansAPictureAtMostSquareUnlessTold) {
    struct TCase {
        int32_t Records, Width, Height;
        int32_t PlannedHeight;
        int64_t Group;
    };
    const TCase cases[] = {
        {10, 4, 0, 3, 1},    // fewer records than a square: one a cell, the rows needed
        {16, 4, 0, 4, 1},    // exactly square
        {100, 4, 0, 4, 7},   // 7 records a cell as in a square of 16 cells
        {5, 2, 2, 2, 2},     // a given height: the group grows to fit
        {1, 1024, 0, 1, 1},  // one record
        {1 << 26, 1024, 0, 1024, 64},
    };
    for (const TCase& c : cases) {
        const TMapPlan plan = PlanMap(c.Records, c.Width, c.Height);
        EXPECT_EQ(plan.Height, c.PlannedHeight) << c.Records;
        EXPECT_EQ(plan.GroupRecords, c.Group) << c.Records;
    }
}

TEST(MapTest, CellsTakeTheCategoryColourOfTheirSlowestBlockAndBlackWhereNoGroupLands) {
    TScratchDir dir;
    // One record a cell, 4 a row: times in each category, on a bound, negative.
    const std::string path = WriteLog(
        dir, "ten.bin",
        Records({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {-5, 3000, 3001, 10001, 50001, 150001, 500001, 10000, 0, 9000000}));
    const std::string png = dir.File("map.png");
    const TToolRun run = RunTool({"map", path, "-o", png, "--width", "4"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    const TPixels pixels = DecodePng(ReadBytes(png));
    ASSERT_EQ(pixels.Width, 4);
    ASSERT_EQ(pixels.Height, 3);
    const int categories[] = {0, 0, 1, 2, 3, 4, 5, 1, 0, 5};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pixels.At(i % 4, i / 4), DefaultColors[categories[i]]) << i;
    EXPECT_EQ(pixels.At(2, 2), 0u);
    EXPECT_EQ(pixels.At(3, 2), 0u);
}

TEST(MapTest, AGroupIsAsSlowAsItsSlowestBlockCountingFromZero) {
    TScratchDir dir;
    const std::string path = WriteLog(dir, "four.bin", Records({0, 1, 2, 3}, {1000, 600000, -1, -2}));
    const std::string png = dir.File("map.png");
    const TToolRun run = RunTool({"map", path, "-o", png, "--width", "2", "--height", "1", "--bounds", "1,2,3,4,5"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const TPixels pixels = DecodePng(ReadBytes(png));
    ASSERT_EQ(pixels.Width, 2);
    EXPECT_EQ(pixels.At(0, 0), DefaultColors[5]);
    EXPECT_EQ(pixels.At(1, 0), DefaultColors[0]);  // -1 and -2 count as 0
}

TEST(MapTest, AGivenHeightIsFilledWithoutABlackCell) {
    TScratchDir dir;
    struct TCase {
        int32_t Width, Height, Records;
    };
    const TCase cases[] = {
        {1024, 1000, 100000},  // a tenth of a row's worth a row before
        {4, 3, 10},            // fewer records than cells: some records take two
        {7, 5, 36},            // one record more than cells
        {3, 4, 1},             // one record in every cell
        {5, 2, 23},            // cells of 2 and 3 records
        {16, 1, 1000},
    };
    for (const TCase& c : cases) {
        // The fastest category everywhere but the first and the last record, of the slowest.
        std::vector<int64_t> lbas, times;
        for (int32_t i = 0; i < c.Records; ++i) {
            lbas.push_back(8 * int64_t(i));
            times.push_back(i == 0 || i + 1 == c.Records ? 900000 : 100);
        }
        const std::string path = WriteLog(dir, "log.bin", Records(lbas, times)), png = dir.File("map.png");
        const std::string width = std::to_string(c.Width), height = std::to_string(c.Height);
        const TToolRun run = RunTool({"map", path, "-o", png, "--width", width, "--height", height});
        ASSERT_EQ(run.Code, 0) << run.Err;
        const TPixels pixels = DecodePng(ReadBytes(png));
        ASSERT_EQ(pixels.Width, c.Width);
        ASSERT_EQ(pixels.Height, c.Height);
        int black = 0;
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) black += pixels.At(x, y) == 0 ? 1 : 0;
        EXPECT_EQ(black, 0) << width << " x " << height << ", records " << c.Records;
        EXPECT_EQ(pixels.At(0, 0), DefaultColors[5]) << c.Records;
        EXPECT_EQ(pixels.At(c.Width - 1, c.Height - 1), DefaultColors[5]) << c.Records;
        if (c.Records > 2 * c.Width * c.Height) {
            EXPECT_EQ(pixels.At(c.Width / 2, c.Height / 2), DefaultColors[0]) << c.Records;
        }
    }
}

TEST(MapTest, WrongSizesAndUnwritableFiles) {
    TScratchDir dir;
    const std::string path = WriteLog(dir, "four.bin", Records({0, 1}, {1, 2}));
    for (const char* width : {"0", "16385", "-3"}) {
        const TToolRun run = RunTool({"map", path, "-o", dir.File("m.png"), "--width", width});
        EXPECT_EQ(run.Code, 1) << width;
    }
    EXPECT_EQ(RunTool({"map", path}).Code, 1);  // no -o
    const TToolRun unwritable = RunTool({"map", path, "-o", dir.File("no/such/folder.png")});
    EXPECT_EQ(unwritable.Code, 2);
    EXPECT_EQ(unwritable.Err, "zelkstat: Не удалось записать файл \"" + dir.File("no/such/folder.png") + "\"\n" +
                                  std::strerror(ENOENT) + "\n");
}

}  // namespace
