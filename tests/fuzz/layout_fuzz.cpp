// The block map's arithmetic over any view size, pitch and record count, and
// any run of scroll steps, zooms and points, as the view applies it: no
// division by zero, no block outside the records, every record reachable,
// the squares painted only inside the picture and from the records shown,
// and any fill clipped to the picture.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "block_size.h"
#include "categories.h"
#include "index_canvas.h"
#include "view_layout.h"

namespace {

// Client sizes are 16-bit quantities to the system (mouse positions too).
constexpr int32_t MaxViewSide = 32767;
// Painting is checked on pictures up to this side, to keep each run short.
constexpr int32_t MaxPaintedSide = 128;

void Check(bool holds) {
    if (!holds) std::abort();
}

struct TView {
    int32_t Width, Height, BlockSize, Records;
    TViewLayout Layout;
    int32_t TopRow = 0;
};

void CheckLayout(const TView& view) {
    const TViewLayout& l = view.Layout;
    const int64_t records = view.Records;
    Check(l.BlocksPerRow >= 1 && l.RowCount >= 1);
    // Every record has a row, and no row is wholly past the records.
    Check(int64_t(l.RowCount) * l.BlocksPerRow >= records);
    Check(int64_t(l.RowCount - 1) * l.BlocksPerRow < std::max<int64_t>(records, 1));
    Check(l.CellSize == CellSizeFor(view.BlockSize));
    Check(l.GridWidth == l.BlocksPerRow * view.BlockSize);
    Check(l.GridWidth <= std::max(view.Width, view.BlockSize));
    Check(l.VisibleRows >= 0 && l.GridHeight == l.VisibleRows * view.BlockSize && l.GridHeight <= view.Height);
    Check(l.VisibleBlocks == int64_t(l.VisibleRows) * l.BlocksPerRow);
    Check(l.MaxTopRow >= 0 && l.MaxTopRow <= l.RowCount);
    // Scrolled to the end, the last row is on screen (when a row fits at all).
    if (l.VisibleRows > 0) Check(l.MaxTopRow < l.RowCount && int64_t(l.MaxTopRow) + l.VisibleRows >= l.RowCount);
    Check(l.PageRows >= 0 && l.PageRows <= l.VisibleRows);
}

// The blocks a repaint reads: [first, first + count) lies within the records.
void CheckShownBlocks(const TView& view) {
    Check(view.TopRow >= 0 && view.TopRow <= view.Layout.MaxTopRow);
    const int64_t first = int64_t(view.TopRow) * view.Layout.BlocksPerRow;
    const int64_t count = std::min<int64_t>(view.Layout.VisibleBlocks, view.Records - first);
    if (count > 0) Check(first >= 0 && first + count <= view.Records);
}

void CheckPoint(const TView& view, int32_t x, int32_t y) {
    const TViewLayout& l = view.Layout;
    const TBlockAt at =
        BlockAtPoint(x, y, l.GridWidth, l.GridHeight, view.BlockSize, l.BlocksPerRow, view.TopRow, view.Records);
    const bool inside = x >= 0 && y >= 0 && x < l.GridWidth && y < l.GridHeight;
    Check((at.Hit == TBlockHit::Outside) == !inside);
    if (at.Hit != TBlockHit::Block) {
        Check(at.Index == -1);
        return;
    }
    // The block is a record, on screen, and its square (with its gap) holds the point.
    Check(at.Index >= 0 && at.Index < view.Records);
    Check(at.Index % l.BlocksPerRow == x / view.BlockSize);
    Check(at.Index / l.BlocksPerRow - view.TopRow == y / view.BlockSize);
}

// Paints the shown blocks into a picture of exactly the view's size from a
// buffer of exactly the blocks shown, then checks what landed where.
void CheckPainting(const TView& view, const std::vector<TScanRecord>& times) {
    if (view.Width > MaxPaintedSide || view.Height > MaxPaintedSide || times.empty()) return;
    const TViewLayout& l = view.Layout;
    const int64_t first = int64_t(view.TopRow) * l.BlocksPerRow;
    const int64_t count = std::min<int64_t>(l.VisibleBlocks, view.Records - first);
    if (count <= 0) return;
    std::vector<TScanRecord> shown(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) shown[size_t(k)] = times[size_t((first + k) % int64_t(times.size()))];

    std::vector<uint8_t> pixels(size_t(view.Width) * size_t(view.Height), BackgroundIndex);
    const TIndexCanvas canvas = {pixels.data(), view.Width, view.Width, view.Height};
    PaintBlockSquares(canvas, shown.data(), count, DefaultBounds, l.BlocksPerRow, view.BlockSize, l.CellSize);
    for (int32_t y = 0; y < view.Height; ++y)
        for (int32_t x = 0; x < view.Width; ++x) {
            const uint8_t pixel = pixels[size_t(y) * size_t(view.Width) + size_t(x)];
            const bool inGap = x % view.BlockSize == l.CellSize || y % view.BlockSize == l.CellSize;
            const int64_t k = int64_t(y / view.BlockSize) * l.BlocksPerRow + x / view.BlockSize;
            if (inGap || x >= l.GridWidth || k >= count)
                Check(pixel == BackgroundIndex);
            else
                Check(pixel == ClassifyTime(shown[size_t(k)].Time, DefaultBounds));
        }
}

// A fill of any rectangle, clipped: exactly the pixels inside both it and
// the picture change.
void CheckFill(const TView& view, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (view.Width > MaxPaintedSide || view.Height > MaxPaintedSide) return;
    std::vector<uint8_t> pixels(size_t(view.Width) * size_t(view.Height), BackgroundIndex);
    const TIndexCanvas canvas = {pixels.empty() ? nullptr : pixels.data(), view.Width, view.Width, view.Height};
    FillIndexRect(canvas, left, top, right, bottom, 3);
    for (int32_t y = 0; y < view.Height; ++y)
        for (int32_t x = 0; x < view.Width; ++x) {
            const bool inside = x >= left && x < right && y >= top && y < bottom;
            Check(pixels[size_t(y) * size_t(view.Width) + size_t(x)] == (inside ? 3 : BackgroundIndex));
        }
}

void Relayout(TView& view) {
    const int32_t oldTop = view.TopRow, oldPerRow = view.Layout.BlocksPerRow;
    view.Layout = ComputeViewLayout(view.Width, view.Height, view.BlockSize, view.Records);
    CheckLayout(view);
    const int64_t row = RowOfFirstBlock(oldTop, oldPerRow, view.Layout.BlocksPerRow);
    view.TopRow = ClampRow(row, view.Layout.MaxTopRow);
    // The block first on screen before stays in the top row whenever the range allows.
    const int64_t firstBefore = int64_t(oldTop) * oldPerRow;
    if (row <= view.Layout.MaxTopRow && firstBefore < view.Records)
        Check(firstBefore / view.Layout.BlocksPerRow == view.TopRow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    TView view;
    view.Width = input.ConsumeIntegralInRange<int32_t>(0, MaxViewSide);
    view.Height = input.ConsumeIntegralInRange<int32_t>(0, MaxViewSide);
    view.BlockSize = input.ConsumeIntegralInRange<int32_t>(MinBlockSize, MaxBlockSize);
    view.Records = input.ConsumeIntegral<int32_t>();  // also negative: nothing may trust the count
    if (view.Records < 0 && input.ConsumeBool()) view.Records = ~view.Records;

    std::vector<TScanRecord> times;
    for (int i = 0; i < 64 && input.remaining_bytes() >= 8; ++i) times.push_back({i, input.ConsumeIntegral<int64_t>()});

    Relayout(view);
    view.TopRow = 0;
    for (int step = 0; step < 16 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange<int>(0, 5)) {
            case 0: {  // a scroll step, codes the system may send included
                const int32_t code = input.ConsumeIntegralInRange<int32_t>(-1, 9);
                const int32_t track = input.ConsumeIntegral<int32_t>();
                view.TopRow = ScrolledTopRow(code, view.TopRow, view.Layout.MaxTopRow, view.Layout.PageRows, track);
                break;
            }
            case 1:  // a zoom or a new pitch from the settings
                view.BlockSize = input.ConsumeIntegralInRange<int32_t>(MinBlockSize, MaxBlockSize);
                Relayout(view);
                break;
            case 2:  // the search's jump to a row, or the open command's reset
                view.TopRow = ClampRow(input.ConsumeIntegral<int64_t>(), view.Layout.MaxTopRow);
                break;
            case 3:  // a point of the client area (16-bit coordinates)
                CheckPoint(view, input.ConsumeIntegralInRange<int32_t>(0, 65535),
                           input.ConsumeIntegralInRange<int32_t>(0, 65535));
                break;
            case 4: CheckPainting(view, times); break;
            case 5: {
                const int32_t left = input.ConsumeIntegral<int32_t>(), top = input.ConsumeIntegral<int32_t>();
                const int32_t right = input.ConsumeIntegral<int32_t>(), bottom = input.ConsumeIntegral<int32_t>();
                CheckFill(view, left, top, right, bottom);
                break;
            }
        }
        CheckShownBlocks(view);
    }
    return 0;
}
