#pragma once
// PNG encoding with zlib's deflate, the rows compressed in pieces on several
// threads. A piece is a fixed number of rows (set by the width alone), so the
// file's bytes are the same for any number of threads and on any machine.
#include <cstdint>
#include <functional>
#include <string>

// Fills the width * 3 RGB bytes of row y (rows top down).
using TPngRow = std::function<void(int32_t y, uint8_t* rgb)>;

// A width x height 8-bit RGB picture (both at least 1) whose rows row gives,
// as a PNG file image; row is called from several threads at once.
std::string EncodePngRows(int32_t width, int32_t height, int threads, const TPngRow& row);

// The picture rgb (width * 3 bytes a row, rows top down) as a PNG file image.
std::string EncodePngRgb(const uint8_t* rgb, int32_t width, int32_t height, int threads);
