#pragma once
// The emulated VGA adapter's state: mode, text grid, picture, DAC palette, cursor.

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 200;
inline constexpr int kPictureBytes = kPictureWidth * kPictureHeight;

// BIOS video modes the adapter knows.
inline constexpr std::uint8_t kBiosText40 = 0x01;
inline constexpr std::uint8_t kBiosText80 = 0x03;
inline constexpr std::uint8_t kBiosGraphics640 = 0x12;
inline constexpr std::uint8_t kBiosGraphics320 = 0x13;

inline constexpr std::uint8_t kNormalAttribute = 0x07;  // light grey on black

struct Rgb6 {
    std::uint8_t red = 0, green = 0, blue = 0;  // 0..63 each
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

struct TextCell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = kNormalAttribute;
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

enum class CursorShape : std::uint8_t {
    underline,  // the bottom scan line of the cell
    lowerHalf,  // the lower half of the cell
};

// The display adapter as plain state. Rows and columns are 0-based here; the
// console counts from 1 and converts.
struct Vga {
    std::uint8_t biosMode = kBiosText80;
    int columns = 80;
    int rows = 25;
    // The character grid of the current mode. In the graphics modes it holds
    // what the BIOS character output wrote there (an error report, say); the
    // hosts show it over the picture.
    std::vector<TextCell> text = std::vector<TextCell>(80 * 25);
    std::array<std::uint8_t, kPictureBytes> picture{};
    std::array<Rgb6, 256> palette{};
    std::uint8_t paletteWriteEntry = 0;
    std::uint8_t paletteWriteComponent = 0;  // 0 red, 1 green, 2 blue

    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = true;
    CursorShape cursorShape = CursorShape::underline;

    // Whether the adapter offers the VGA graphics modes (the BIOS's
    // supported-modes table).
    bool supportsGraphics320 = true;
    bool supportsGraphics640 = true;

    // Bells rung by the BIOS character output, counted so that a host can
    // sound the ones it has not yet sounded (the terminal rings its own
    // bell; the window is silent).
    unsigned bells = 0;

    // The text screen a mode change left behind, and how many times one
    // did: what a host repeats after the run when the program switched to
    // graphics before the host saw its last text (keys typed in one burst).
    std::vector<TextCell> leftText;
    int leftColumns = 0;
    unsigned textScreensLeft = 0;

    bool isTextMode() const { return biosMode == kBiosText40 || biosMode == kBiosText80; }
    TextCell& cell(int row, int column) {
        return text[static_cast<std::size_t>(row * columns + column)];
    }
    const TextCell& cell(int row, int column) const {
        return text[static_cast<std::size_t>(row * columns + column)];
    }
};

}  // namespace pc
