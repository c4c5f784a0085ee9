#pragma once
// PNG files of the picture (indexed) and of a window's pixels (RGB, RGBA), through libpng.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/result.hpp"
#include "pc/vga.hpp"

namespace host {

// Writes an 8-bit indexed PNG of the 320x200 picture with the palette.
Result<void> writeIndexedPng(const std::string& path,
                             const std::array<std::uint8_t, pc::kPictureBytes>& picture,
                             const std::array<pc::Rgb6, 256>& palette);

// Writes an 8-bit RGB PNG: `rgb` holds width x height pixels of three bytes,
// rows from the top.
Result<void> writeRgbPng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& rgb);

// The same with a fourth byte a pixel, its opacity (not premultiplied).
Result<void> writeRgbaPng(const std::string& path, int width, int height,
                          const std::vector<std::uint8_t>& rgba);

}  // namespace host
