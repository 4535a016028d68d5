#pragma once
// PNG file images decoded back to RGB pixels, by stb_image: whatever the
// writer made must read as a picture of the planned size.
#include <cstdint>
#include <string>
#include <vector>

#pragma clang attribute push(__attribute__((no_sanitize("undefined"))), apply_to = function)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#pragma GCC diagnostic pop
#pragma clang attribute pop

namespace fuzz {

struct TDecoded {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;  // empty when the bytes are no PNG
};

inline TDecoded DecodePng(const std::string& png) {
    TDecoded decoded;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()),
                                            &decoded.Width, &decoded.Height, &channels, 3);
    if (!pixels) return decoded;
    decoded.Rgb.assign(pixels, pixels + size_t(decoded.Width) * size_t(decoded.Height) * 3);
    stbi_image_free(pixels);
    return decoded;
}

}  // namespace fuzz
