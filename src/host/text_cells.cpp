/*
 * Colour lookup by the number's low four bits: 17 reads entry 1.
 */
#include "host/text_cells.hpp"

#include "pc/video_bios.hpp"

namespace host {

const pc::Rgb6& textColour(int number) {
    return pc::defaultPalette256()[static_cast<std::size_t>(number & 15)];
}

}  // namespace host
