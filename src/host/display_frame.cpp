#include "host/display_frame.hpp"

#include <algorithm>
#include <cmath>

#include "host/text_cells.hpp"
#include "host/vga_font.hpp"
#include "pc/dac.hpp"

namespace host {
namespace {

constexpr int kCellHeight = 16;

std::uint32_t argb(const pc::Rgb6& c) {
    const pc::Rgb8 shown = pc::dacColour(c);
    return 0xFF000000u | std::uint32_t{shown.red} << 16 | std::uint32_t{shown.green} << 8 |
           shown.blue;
}

std::uint32_t attributeColour(int number) {
    return argb(textColour(number));
}

void resize(Frame& frame, int width, int height, int squareWidth, int squareHeight) {
    frame.width = width;
    frame.height = height;
    frame.squareWidth = squareWidth;
    frame.squareHeight = squareHeight;
    frame.pixels.assign(static_cast<std::size_t>(width * height), 0xFF000000u);
}

// One cell of glyph rows; each glyph column is `stretch` pixels wide, and a
// ninth column follows when `ninth` is set.
void drawCell(Frame& frame, int x, int y, std::uint8_t character, std::uint32_t foreground,
              std::uint32_t background, int stretch, bool ninth, bool showGlyph) {
    const Glyph& glyph = vgaFont()[character];
    const bool lineDrawing = character >= 0xC0 && character <= 0xDF;
    for (int row = 0; row < kCellHeight; ++row) {
        const std::uint8_t bits = showGlyph ? glyph[static_cast<std::size_t>(row)] : 0;
        std::uint32_t* out = &frame.pixels[static_cast<std::size_t>((y + row) * frame.width + x)];
        for (int column = 0; column < 8; ++column) {
            const std::uint32_t colour = (bits & (0x80 >> column)) ? foreground : background;
            for (int s = 0; s < stretch; ++s) *out++ = colour;
        }
        if (ninth) *out = (lineDrawing && (bits & 1)) ? foreground : background;
    }
}

void fillRows(Frame& frame, int x, int y, int width, int firstRow, int lastRow,
              std::uint32_t colour) {
    for (int row = firstRow; row <= lastRow; ++row)
        std::fill_n(&frame.pixels[static_cast<std::size_t>((y + row) * frame.width + x)], width,
                    colour);
}

void composeText(const pc::Vga& vga, BlinkPhase blink, Frame& frame) {
    const int cellWidth = 9;
    resize(frame, vga.columns * cellWidth, vga.rows * kCellHeight, 80 * cellWidth,
           vga.rows * kCellHeight);
    for (int row = 0; row < vga.rows; ++row)
        for (int column = 0; column < vga.columns; ++column) {
            const pc::TextCell& cell = vga.cell(row, column);
            // Bit 7 makes the character blink; the background has 8 colours.
            const bool blinking = (cell.attribute & 0x80) != 0;
            drawCell(frame, column * cellWidth, row * kCellHeight, cell.character,
                     attributeColour(cell.attribute & 15),
                     attributeColour((cell.attribute >> 4) & 7), 1, true,
                     !blinking || blink.textOn);
        }
    if (vga.cursorVisible && blink.cursorOn && vga.cursorRow >= 0 && vga.cursorRow < vga.rows &&
        vga.cursorColumn >= 0 && vga.cursorColumn < vga.columns) {
        const int first =
            vga.cursorShape == pc::CursorShape::underline ? kCellHeight - 1 : kCellHeight / 2;
        const std::uint32_t colour =
            attributeColour(vga.cell(vga.cursorRow, vga.cursorColumn).attribute & 15);
        fillRows(frame, vga.cursorColumn * cellWidth, vga.cursorRow * kCellHeight, cellWidth, first,
                 kCellHeight - 1, colour);
    }
}

// Text the BIOS wrote in a graphics mode: each written cell replaces the
// picture beneath it, as the BIOS draws characters into video memory.
void overlayText(const pc::Vga& vga, Frame& frame, int cellWidth, int stretch) {
    for (int row = 0; row < vga.rows; ++row)
        for (int column = 0; column < vga.columns; ++column) {
            const pc::TextCell& cell = vga.cell(row, column);
            if (isBlank(cell)) continue;
            drawCell(frame, column * cellWidth, row * kCellHeight, cell.character,
                     attributeColour(cell.attribute & 15), 0xFF000000u, stretch, false, true);
        }
}

bool hasText(const pc::Vga& vga) {
    return std::any_of(vga.text.begin(), vga.text.end(),
                       [](const pc::TextCell& cell) { return !isBlank(cell); });
}

void composePicture(const pc::Vga& vga, Frame& frame) {
    std::array<std::uint32_t, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = argb(vga.palette[i]);
    if (!hasText(vga)) {
        resize(frame, pc::kPictureWidth, pc::kPictureHeight, pc::kPictureWidth, pc::kPictureHeight);
        for (std::size_t i = 0; i < vga.picture.size(); ++i)
            frame.pixels[i] = colours[vga.picture[i]];
        return;
    }
    // With text on it, the picture is sent at the doubled size the monitor
    // sees, so the characters get the full 16 lines of the font: one cell of
    // 8x8 picture pixels is 16x16 here.
    const int width = pc::kPictureWidth * 2;
    resize(frame, width, pc::kPictureHeight * 2, width, pc::kPictureHeight * 2);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < width; ++x)
            frame.pixels[static_cast<std::size_t>(y * width + x)] =
                colours[vga.picture[static_cast<std::size_t>(y / 2 * pc::kPictureWidth + x / 2)]];
    overlayText(vga, frame, 16, 2);
}

}  // namespace

// The adapter's refresh in the text modes, which its blink counter counts.
constexpr double kRefreshHz = 70.0;
constexpr int kCursorFrames = 8;

BlinkPhase blinkPhaseAt(double seconds) {
    const auto frames = static_cast<long long>(std::floor(std::max(0.0, seconds) * kRefreshHz));
    return {frames / kCursorFrames % 2 == 0, frames / (2 * kCursorFrames) % 2 == 0};
}

double nextBlinkChange(double seconds) {
    constexpr double step = kCursorFrames / kRefreshHz;
    return (std::floor(seconds / step) + 1) * step;
}

void composeFrame(const pc::Vga& vga, BlinkPhase blink, Frame& frame) {
    switch (vga.biosMode) {
        case pc::kBiosText40:
        case pc::kBiosText80:
            composeText(vga, blink, frame);
            break;
        case pc::kBiosGraphics320:
            composePicture(vga, frame);
            break;
        case pc::kBiosGraphics640:
            // Nothing ever draws in this mode; only text can stand on it.
            resize(frame, 640, 480, 640, 480);
            overlayText(vga, frame, 8, 1);
            break;
        default:
            resize(frame, 640, 480, 640, 480);
            break;
    }
}

}  // namespace host
