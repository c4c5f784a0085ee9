#pragma once
// The page's --screenshot: an indexed PNG made in memory, without a library.

#include <array>
#include <cstdint>
#include <string>

#include "pc/vga.hpp"

namespace host::web {

// The 320x200 picture as the bytes of an 8-bit indexed PNG file, with the
// palette scaled from 6 to 8 bits as the native --screenshot writes it. Made
// in memory without a library, because the page has nowhere to write a file
// and no image library to call.
std::string indexedPngBytes(const std::array<std::uint8_t, pc::kPictureBytes>& picture,
                            const std::array<pc::Rgb6, 256>& palette);

}  // namespace host::web
