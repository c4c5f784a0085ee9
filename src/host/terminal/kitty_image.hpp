#pragma once
// The picture, exact, through kitty's graphics protocol.

#include <cstdint>
#include <string>
#include <string_view>

#include "host/terminal/half_blocks.hpp"
#include "pc/vga.hpp"

namespace host::terminal {

// The number of the one image the program shows; each frame replaces it.
inline constexpr std::uint32_t kImageId = 3817;

// The 320x200 picture, exact, through kitty's graphics protocol, scaled by
// the terminal into the box. The cursor is left where it was.
void appendKittyImage(const pc::Vga& vga, Box box, std::string& out);
void appendKittyDelete(std::string& out);

// The query for the graphics protocol: a terminal that has it answers with
// an APC string naming this image id.
inline constexpr std::uint32_t kQueryImageId = 3818;
std::string kittyGraphicsQuery();

std::string base64(std::string_view data);

}  // namespace host::terminal
