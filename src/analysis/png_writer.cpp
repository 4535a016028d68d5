#include "png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "parallel_chunks.h"

namespace {

// About this many filtered bytes to a piece: enough for deflate to find its
// repeats, small enough that a picture of 1024 rows makes several pieces for
// every core, so that they finish together.
constexpr int64_t PieceBytes = int64_t(1) << 16;
// The fastest level: on the map of a large log the default level takes five
// times as long for a third fewer bytes.
constexpr int DeflateLevel = Z_BEST_SPEED;

enum : uint8_t { FilterNone = 0, FilterSub = 1, FilterUp = 2 };

int32_t RowsPerPiece(int32_t width) {
    const int64_t rowBytes = 1 + int64_t(width) * 3;
    return int32_t(std::max<int64_t>(1, PieceBytes / rowBytes));
}

void PutBigEndian(std::string& out, uint32_t value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
    PutBigEndian(png, uint32_t(data.size()));
    const size_t start = png.size();
    png.append(type, 4);
    png += data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + start), uInt(png.size() - start));
    PutBigEndian(png, uint32_t(crc));
}

// The sum of the bytes taken as signed: the usual measure of how well a
// filtered row compresses (the smaller, the better).
uint64_t FilteredCost(const uint8_t* filtered, size_t size) {
    uint64_t cost = 0;
    for (size_t i = 0; i < size; ++i) cost += uint64_t(std::abs(int(int8_t(filtered[i]))));
    return cost;
}

// Row y filtered into out (filter byte first) by the filter of least cost
// among none, sub and up; above is the row before it, or null for the first.
void FilterRow(const uint8_t* row, const uint8_t* above, size_t rowBytes, std::vector<uint8_t>& trial,
               uint8_t* out) {
    out[0] = FilterNone;
    std::memcpy(out + 1, row, rowBytes);
    uint64_t best = FilteredCost(out + 1, rowBytes);
    auto tryFilter = [&](uint8_t filter, auto predictor) {
        for (size_t i = 0; i < rowBytes; ++i) trial[i] = uint8_t(row[i] - predictor(i));
        const uint64_t cost = FilteredCost(trial.data(), rowBytes);
        if (cost >= best) return;
        best = cost;
        out[0] = filter;
        std::memcpy(out + 1, trial.data(), rowBytes);
    };
    tryFilter(FilterSub, [&](size_t i) { return i >= 3 ? row[i - 3] : 0; });
    if (above) tryFilter(FilterUp, [&](size_t i) { return above[i]; });
}

struct TPiece {
    std::string Deflated;  // raw deflate, ending on a byte boundary (or the final block)
    uLong Adler = 1;
    uLong Length = 0;  // of the filtered bytes
};

// One thread's deflater and buffers, used for one piece after another: a
// fresh deflater per piece asked the system for its tables each time, and
// the mappings and unmappings of many threads held up each other's faults.
class TDeflater {
public:
    TDeflater() {
        std::memset(&Stream, 0, sizeof Stream);
        if (deflateInit2(&Stream, DeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~TDeflater() { deflateEnd(&Stream); }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    // The whole of input as raw deflate of its own: flushed to a byte
    // boundary, or the stream's final block when last.
    std::string Deflate(const std::vector<uint8_t>& input, bool last) {
        if (deflateReset(&Stream) != Z_OK) throw std::bad_alloc();
        std::string out(deflateBound(&Stream, uLong(input.size())) + 16, '\0');
        Stream.next_in = const_cast<Bytef*>(input.data());
        Stream.avail_in = uInt(input.size());
        Stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
        Stream.avail_out = uInt(out.size());
        const int result = deflate(&Stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        if (result != (last ? Z_STREAM_END : Z_OK) || Stream.avail_in != 0) throw std::bad_alloc();
        out.resize(out.size() - Stream.avail_out);
        return out;
    }

    // The rows of a piece, the row above it and the filtered rows.
    std::vector<uint8_t> Rows, Filtered, Trial;

private:
    z_stream Stream;
};

TPiece DeflatePiece(int32_t width, int32_t firstRow, int32_t endRow, bool last, const TPngRow& row,
                    TDeflater& deflater) {
    const size_t rowBytes = size_t(width) * 3;
    // The row above the piece's first row is made again: the filter of each row sees the one before it.
    const int32_t from = firstRow > 0 ? firstRow - 1 : 0;
    std::vector<uint8_t>& rows = deflater.Rows;
    rows.resize(size_t(endRow - from) * rowBytes);
    for (int32_t y = from; y < endRow; ++y) row(y, rows.data() + size_t(y - from) * rowBytes);
    std::vector<uint8_t>& filtered = deflater.Filtered;
    filtered.resize(size_t(endRow - firstRow) * (rowBytes + 1));
    deflater.Trial.resize(rowBytes);
    for (int32_t y = firstRow; y < endRow; ++y) {
        const uint8_t* current = rows.data() + size_t(y - from) * rowBytes;
        FilterRow(current, y > 0 ? current - rowBytes : nullptr, rowBytes, deflater.Trial,
                  filtered.data() + size_t(y - firstRow) * (rowBytes + 1));
    }
    TPiece piece;
    piece.Adler = adler32(1, filtered.data(), uInt(filtered.size()));
    piece.Length = uLong(filtered.size());
    piece.Deflated = deflater.Deflate(filtered, last);
    return piece;
}

// The pieces as one zlib stream: its header, the raw deflate of every piece
// in order, and the Adler-32 of all the filtered bytes.
std::string ZlibStream(const std::vector<TPiece>& pieces) {
    std::string stream("\x78\x01", 2);  // deflate, 32 KiB window, the fastest level
    uLong adler = 1;
    for (const TPiece& piece : pieces) {
        stream += piece.Deflated;
        adler = adler32_combine(adler, piece.Adler, z_off_t(piece.Length));
    }
    PutBigEndian(stream, uint32_t(adler));
    return stream;
}

std::string Header(int32_t width, int32_t height) {
    std::string header;
    PutBigEndian(header, uint32_t(width));
    PutBigEndian(header, uint32_t(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, adaptive filters, no interlace
    return header;
}

}  // namespace

struct TPngPieces::TState {
    std::vector<TPiece> Pieces;
    std::vector<std::unique_ptr<TDeflater>> Deflaters;  // made by their threads, at their first piece
};

TPngPieces::TPngPieces(int32_t width, int32_t height, int shares)
    : width_(width), height_(height), pieceRows_(RowsPerPiece(width)), count_(ChunkCountOf(height, pieceRows_)),
      state_(new TState) {
    state_->Pieces.resize(size_t(count_));
    state_->Deflaters.resize(size_t(std::max(1, shares)));
}

TPngPieces::~TPngPieces() = default;

int32_t TPngPieces::EndRow(int64_t piece) const {
    return int32_t(std::min<int64_t>(height_, (piece + 1) * int64_t(pieceRows_)));
}

void TPngPieces::Encode(int64_t piece, int share, const TPngRow& row) {
    std::unique_ptr<TDeflater>& deflater = state_->Deflaters[size_t(share)];
    if (!deflater) deflater.reset(new TDeflater);
    state_->Pieces[size_t(piece)] =
        DeflatePiece(width_, int32_t(piece * pieceRows_), EndRow(piece), piece + 1 == count_, row, *deflater);
}

std::string TPngPieces::File() const {
    std::string png("\x89PNG\r\n\x1A\n", 8);
    AppendChunk(png, "IHDR", Header(width_, height_));
    AppendChunk(png, "IDAT", ZlibStream(state_->Pieces));
    AppendChunk(png, "IEND", std::string());
    return png;
}

std::string EncodePngRows(int32_t width, int32_t height, int threads, const TPngRow& row) {
    TPngPieces pieces(width, height, threads);
    TPassControl control;
    RunChunksInShares(pieces.Count(), 1, threads, control, [&](int share, int64_t piece, int64_t, int64_t) {
        pieces.Encode(piece, share, row);
    }, nullptr);
    return pieces.File();
}

std::string EncodePngRgb(const uint8_t* rgb, int32_t width, int32_t height, int threads) {
    const size_t rowBytes = size_t(width) * 3;
    return EncodePngRows(width, height, threads, [&](int32_t y, uint8_t* out) {
        std::memcpy(out, rgb + size_t(y) * rowBytes, rowBytes);
    });
}
