/*
 * Switches screen modes, stores pixels and passes on palette bytes, all in the caller's Vga, whose
 * current mode decides whether plotPixel draws or raises an error.
 */
#include "runtime/display/display.hpp"

#include "pc/video_bios.hpp"
#include "runtime/errors.hpp"

namespace runtime::display {
namespace {

std::uint8_t biosModeFor(numeric::Integer mode, const pc::Vga& vga) {
    switch (mode) {
        // The text mode keeps the width of the grid being left.
        case 0:
            return vga.columns == 40 ? pc::kBiosText40 : pc::kBiosText80;
        case 12:
            return pc::kBiosGraphics640;
        case 13:
            return pc::kBiosGraphics320;
        default:
            return 0xFF;
    }
}

numeric::Integer currentMode(const pc::Vga& vga) {
    switch (vga.biosMode) {
        case pc::kBiosGraphics640:
            return 12;
        case pc::kBiosGraphics320:
            return 13;
        // Both text widths count as mode 0, so asking for 0 from 40-column text keeps the 40
        // columns.
        default:
            return 0;
    }
}

}  // namespace

void setScreenMode(pc::Vga& vga, console::Console& console, numeric::Integer mode,
                   const std::source_location& site) {
    if (mode < 0 || mode > 255) raiseRuntimeError(kIllegalFunctionCall, site);
    // Asking for the current mode leaves the cursor where it is.
    if (mode == currentMode(vga)) return;
    const std::uint8_t bios = biosModeFor(mode, vga);
    // Tested before the mode is set, so a refused mode leaves screen and cursor untouched.
    if (!pc::biosSupportsMode(vga, bios)) raiseRuntimeError(kIllegalFunctionCall, site);
    pc::biosSetMode(vga, bios);
    console.homeCursor();
}

void plotPixel(pc::Vga& vga, numeric::Integer x, numeric::Integer y, numeric::Integer colour,
               const std::source_location& site) {
    if (vga.isTextMode()) raiseRuntimeError(kIllegalFunctionCall, site);
    // These bounds hold in mode 12 too: x = 320 draws nothing there.
    if (x < 0 || x > 319 || y < 0 || y > 199) return;
    vga.picture[static_cast<std::size_t>(y * pc::kPictureWidth + x)] =
        static_cast<std::uint8_t>(colour);
}

void writePaletteData(pc::Vga& vga, std::uint8_t value) {
    pc::writePaletteDataPort(vga, value);
}

}  // namespace runtime::display
