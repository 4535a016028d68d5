#pragma once
// PNG encoding with zlib's deflate, the rows compressed in pieces on several
// threads. A piece is a fixed number of rows (set by the width alone), so the
// file's bytes are the same for any number of threads and on any machine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Fills the width * 3 RGB bytes of row y (rows top down).
using TPngRow = std::function<void(int32_t y, uint8_t* rgb)>;

// A width x height 8-bit RGB picture (both at least 1) encoded piece by
// piece, for a pass that deflates each piece as soon as it has made its rows
// and the row above them; the same bytes as EncodePngRows'.
class TPngPieces {
public:
    // shares: the threads that encode, each with a deflater of its own.
    TPngPieces(int32_t width, int32_t height, int shares);
    ~TPngPieces();
    TPngPieces(const TPngPieces&) = delete;
    TPngPieces& operator=(const TPngPieces&) = delete;

    int64_t Count() const { return count_; }
    // The end of the rows of piece: it holds the rows from the previous
    // piece's end on, and its filter reads the row above its first too.
    int32_t EndRow(int64_t piece) const;
    // Piece from row's rows, on share's deflater (one thread at a time each).
    void Encode(int64_t piece, int share, const TPngRow& row);
    // The PNG file image, once every piece is encoded.
    std::string File() const;

private:
    struct TState;
    const int32_t width_, height_, pieceRows_;
    const int64_t count_;
    std::unique_ptr<TState> state_;
};

// A width x height 8-bit RGB picture (both at least 1) whose rows row gives,
// as a PNG file image; row is called from several threads at once.
std::string EncodePngRows(int32_t width, int32_t height, int threads, const TPngRow& row);

// The picture rgb (width * 3 bytes a row, rows top down) as a PNG file image.
std::string EncodePngRgb(const uint8_t* rgb, int32_t width, int32_t height, int threads);
