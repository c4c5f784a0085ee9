#pragma once
// The display services: setScreenMode, plotPixel, writePaletteData.

#include <cstdint>
#include <source_location>

#include "pc/vga.hpp"
#include "runtime/console/console.hpp"
#include "runtime/numeric/numeric.hpp"

namespace runtime::display {

// Screen modes of the program: 0 text, 12 (640x480x16), 13 (320x200x256). A
// mode change homes the console's cursor.
void setScreenMode(pc::Vga& vga, console::Console& console, numeric::Integer mode,
                   const std::source_location& site);

// Draws nothing off the picture; keeps the low 8 bits of the colour.
void plotPixel(pc::Vga& vga, numeric::Integer x, numeric::Integer y, numeric::Integer colour,
               const std::source_location& site);

// The plots of one frame in mode 13, with the mode checked once for all of
// them (the frame cannot change it): each is the plotPixel of that mode.
class FramePlotter {
  public:
    explicit FramePlotter(pc::Vga& vga)
        : picture_(vga.biosMode == pc::kBiosGraphics320 ? vga.picture.data() : nullptr) {}
    // False in any other mode, where plotPixel decides what a plot does.
    bool available() const { return picture_ != nullptr; }
    void plot(numeric::Integer x, numeric::Integer y, numeric::Integer colour) const {
        if (inside(x, y)) picture_[y * pc::kPictureWidth + x] = static_cast<std::uint8_t>(colour);
    }
    // The same plot with no branch: one off the picture is written to `spare`,
    // a byte of the caller's that nothing reads. (A few plots in a hundred of
    // a frame fall off the picture, each a mispredicted branch in plot.)
    void plotOrSpare(numeric::Integer x, numeric::Integer y, numeric::Integer colour,
                     std::uint8_t& spare) const {
        std::uint8_t* const at =
            inside(x, y) ? picture_ + (static_cast<std::uint16_t>(y) * pc::kPictureWidth +
                                       static_cast<std::uint16_t>(x))
                         : &spare;
        *at = static_cast<std::uint8_t>(colour);
    }

  private:
    // (Negative coordinates wrap to large ones: one comparison each.)
    static bool inside(numeric::Integer x, numeric::Integer y) {
        return (static_cast<std::uint16_t>(x) < pc::kPictureWidth) &
               (static_cast<std::uint16_t>(y) < pc::kPictureHeight);
    }

    std::uint8_t* picture_;
};

// One byte to the palette data port.
void writePaletteData(pc::Vga& vga, std::uint8_t value);

}  // namespace runtime::display
