// zelkstat map: the plan of the picture, and the PNG decoded back.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <random>
#pragma GCC diagnostic pop

#include "categories.h"
#include "png_writer.h"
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

uint32_t BigEndianAt(const std::string& bytes, size_t at) {
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The file's chunks checked by their CRCs, and its IDAT data inflated by
// zlib, which checks the stream's end and its Adler-32; "" when any is wrong.
std::string InflatedImageData(const std::string& png) {
    if (png.compare(0, 8, "\x89PNG\r\n\x1A\n", 8) != 0) return "";
    std::string stream;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = BigEndianAt(png, at);
        if (at + 12 + length > png.size()) return "";
        const auto* typed = reinterpret_cast<const Bytef*>(png.data() + at + 4);
        if (crc32(0, typed, length + 4) != BigEndianAt(png, at + 8 + length)) return "";
        if (png.compare(at + 4, 4, "IDAT") == 0) stream.append(png, at + 8, length);
        at += 12 + length;
    }
    std::string inflated(64 << 20, '\0');
    uLongf size = uLongf(inflated.size());
    if (uncompress(reinterpret_cast<Bytef*>(&inflated[0]), &size, reinterpret_cast<const Bytef*>(stream.data()),
                   uLong(stream.size())) != Z_OK)
        return "";
    inflated.resize(size);
    return inflated;
}

// Pictures as the map makes them: runs of one colour, rows alike, and noise between.
std::vector<uint8_t> PatchyPixels(int32_t width, int32_t height, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    uint8_t color[3] = {0, 0, 0};
    for (size_t i = 0; i < rgb.size(); i += 3) {
        if (random() % 23 == 0)
            for (uint8_t& c : color) c = uint8_t(random());
        const bool noise = (i / 3 / size_t(width)) % 5 == 4;
        for (int c = 0; c < 3; ++c) rgb[i + c] = noise ? uint8_t(random()) : color[c];
    }
    return rgb;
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

// Pictures of one piece and of many (small and wide rows, more rows than a
// piece holds): the stream is whole, the pixels come back as they went in,
// and the bytes are the same on one thread as on many.
TEST(MapTest, ThePngDecodesToItsPixelsAndItsBytesDoNotDependOnTheThreads) {
    struct TCase {
        int32_t Width, Height;
    };
    const TCase cases[] = {{1, 1}, {4, 3}, {1024, 1024}, {3, 40000}, {16384, 7}, {1000, 131}};
    for (const TCase& c : cases) {
        const std::vector<uint8_t> rgb = PatchyPixels(c.Width, c.Height, uint32_t(c.Width * 31 + c.Height));
        const std::string one = EncodePngRgb(rgb.data(), c.Width, c.Height, 1);
        EXPECT_EQ(InflatedImageData(one).size(), size_t(c.Height) * (1 + 3 * size_t(c.Width))) << c.Width;
        const TPixels pixels = DecodePng(one);
        EXPECT_EQ(pixels.Width, c.Width);
        EXPECT_EQ(pixels.Height, c.Height);
        EXPECT_TRUE(pixels.Rgb == rgb) << c.Width << " x " << c.Height;
        for (int threads : {2, 5, 16}) EXPECT_TRUE(EncodePngRgb(rgb.data(), c.Width, c.Height, threads) == one) << threads;
    }
}

TEST(MapTest, ThePictureMadeInOnePassIsThePngOfItsCells) {
    // Groups of one record and of many, a height given (spread), fewer records than cells, none.
    struct TCase {
        int32_t Records, Width, Height;
    };
    const TCase cases[] = {{300000, 1024, 0}, {5000, 64, 0}, {300000, 100, 3000}, {10, 4, 3}, {0, 8, 2}};
    const TCategoryScheme scheme;
    for (const TCase& c : cases) {
        std::vector<TScanRecord> records(size_t(c.Records));
        for (int32_t i = 0; i < c.Records; ++i) records[size_t(i)] = {int64_t(i) * 8, int64_t(i) * 7919 % 600000};
        const TMapPlan plan = PlanMap(c.Records, c.Width, c.Height);
        const std::string expected =
            EncodeMapPng(MapCells(records.data(), c.Records, plan, scheme.Bounds, 1), plan, scheme.Colors, 1);
        for (int threads : {1, 3, 16})
            EXPECT_TRUE(MapPng(records.data(), c.Records, plan, scheme.Bounds, scheme.Colors, threads) == expected)
                << c.Records << " records, " << c.Width << " x " << c.Height << ", " << threads << " threads";
    }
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
