#pragma once
// PNG encoding, by stb_image_write.
#include <cstdint>
#include <string>

// An 8-bit RGB picture of width x height pixels, rows top down, as a PNG file image.
std::string EncodePngRgb(const uint8_t* rgb, int width, int height);
