#pragma once
// The display as the adapter sends it to the monitor: every mode in pixels, the 9x16 text cells.

#include <cstdint>
#include <vector>

#include "pc/vga.hpp"

namespace host {

// The display as the adapter would send it to the monitor, in 0xAARRGGBB
// pixels, before any scaling.
struct Frame {
    int width = 0;
    int height = 0;
    // The shape of the picture with square pixels: 40-column text is sent
    // with doubled dots, so it has the shape of 80-column text.
    int squareWidth = 0;
    int squareHeight = 0;
    std::vector<std::uint32_t> pixels;

    friend bool operator==(const Frame&, const Frame&) = default;
};

// Where the blinking things stand: the text cursor, and characters whose
// attribute asks them to blink.
struct BlinkPhase {
    bool cursorOn = true;
    bool textOn = true;
};

// The phase at a time since the display started, at the adapter's rates:
// the cursor changes every 8 frames of 70 Hz, blinking text every 16.
BlinkPhase blinkPhaseAt(double seconds);

// The next time after `seconds` at which the phase can change, for a screen
// that sleeps until its picture would look different.
double nextBlinkChange(double seconds);

// Composes the frame the adapter shows for its current state: the text
// modes in 9x16 cells (the ninth column repeating the eighth for the
// line-drawing characters C0h to DFh), the 320x200 picture through the
// palette, the 640x480 mode as black, and in the graphics modes any text
// the BIOS has written over the picture.
void composeFrame(const pc::Vga& vga, BlinkPhase blink, Frame& frame);

}  // namespace host
