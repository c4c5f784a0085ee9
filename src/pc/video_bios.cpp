/*
 * Carries out the video services directly on the adapter's state, which the caller passes in. A
 * mode set sizes the text grid, and the later cursor, cell and scroll calls measure against the
 * rows and columns it left. Character output is built on the cell write and the scroll, and
 * palette writes continue from a position the mode set returns to the start. The one thing kept
 * here is the default palette, built once.
 */
#include "pc/video_bios.hpp"

#include <algorithm>

namespace pc {
namespace {

// Bits 0, 1 and 2 of the index add 42 to blue, green and red, and bit 3 adds 21 to all three:
// entry 9 is {21, 21, 63}. Entry 6 breaks the pattern with green at 21, which makes brown of dark
// yellow.
constexpr std::array<Rgb6, 16> kStandardColours{{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

constexpr std::array<std::uint8_t, 16> kGreyScale{0,  5,  8,  11, 14, 17, 20, 24,
                                                  28, 32, 36, 40, 45, 50, 56, 63};

// Each hue block walks the colour circle in 24 steps between a low and a high
// level, through three intermediate levels.
void fillHueBlock(std::array<Rgb6, 256>& palette, int first, const std::array<std::uint8_t, 5>& l) {
    const std::uint8_t lo = l[0], hi = l[4];
    // Starts at blue and reaches magenta at 4, red at 8, yellow at 12, green at 16 and cyan at 20.
    // One component moves by one level per step, and the last entry leads back to the first.
    const std::array<Rgb6, 24> block{{
        {lo, lo, hi},   {l[1], lo, hi}, {l[2], lo, hi}, {l[3], lo, hi}, {hi, lo, hi},
        {hi, lo, l[3]}, {hi, lo, l[2]}, {hi, lo, l[1]}, {hi, lo, lo},   {hi, l[1], lo},
        {hi, l[2], lo}, {hi, l[3], lo}, {hi, hi, lo},   {l[3], hi, lo}, {l[2], hi, lo},
        {l[1], hi, lo}, {lo, hi, lo},   {lo, hi, l[1]}, {lo, hi, l[2]}, {lo, hi, l[3]},
        {lo, hi, hi},   {lo, l[3], hi}, {lo, l[2], hi}, {lo, l[1], hi},
    }};
    std::copy(block.begin(), block.end(), palette.begin() + first);
}

std::array<Rgb6, 256> makeDefaultPalette() {
    std::array<Rgb6, 256> palette{};
    std::copy(kStandardColours.begin(), kStandardColours.end(), palette.begin());
    for (int i = 0; i < 16; ++i) palette[16 + i] = {kGreyScale[i], kGreyScale[i], kGreyScale[i]};
    // Three brightness groups (top level 63, 28, 16), each with three blocks whose rising low
    // level makes the hues paler.
    const std::array<std::array<std::uint8_t, 5>, 9> levels{{
        {0, 16, 31, 47, 63},
        {31, 39, 47, 55, 63},
        {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},
        {14, 17, 21, 24, 28},
        {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},
        {8, 10, 12, 14, 16},
        {11, 12, 13, 15, 16},
    }};
    // The last block starts at 32 + 24 * 8 = 224 and ends at 247.
    for (int b = 0; b < 9; ++b) fillHueBlock(palette, 32 + 24 * b, levels[b]);
    return palette;  // 248..255 stay black
}

void resizeText(Vga& vga, int columns, int rows) {
    vga.columns = columns;
    vga.rows = rows;
    vga.text.assign(static_cast<std::size_t>(columns * rows), TextCell{});
}

}  // namespace

const std::array<Rgb6, 256>& defaultPalette256() {
    static const std::array<Rgb6, 256> palette = makeDefaultPalette();
    return palette;
}

bool biosSupportsMode(const Vga& vga, std::uint8_t biosMode) {
    switch (biosMode) {
        case kBiosText40:
        case kBiosText80:
            return true;
        case kBiosGraphics640:
            return vga.supportsGraphics640;
        case kBiosGraphics320:
            return vga.supportsGraphics320;
        default:
            return false;
    }
}

void biosSetMode(Vga& vga, std::uint8_t biosMode) {
    // Must come before the mode and the grid change: the test looks at the old mode, and
    // `resizeText` blanks the text. A change from text to text counts too.
    if (vga.isTextMode()) {
        vga.leftText = vga.text;
        vga.leftColumns = vga.columns;
        ++vga.textScreensLeft;
    }
    vga.biosMode = biosMode;
    vga.picture.fill(0);
    switch (biosMode) {
        case kBiosGraphics320:
            resizeText(vga, 40, 25);
            vga.palette = defaultPalette256();
            break;
        case kBiosGraphics640:
            resizeText(vga, 80, 30);
            // Loads 16 entries only; those from 17 up keep what was there before.
            std::copy(kStandardColours.begin(), kStandardColours.end(), vga.palette.begin());
            vga.palette[16] = {0, 0, 0};  // the border
            break;
        case kBiosText40:
        case kBiosText80:
        default:
            resizeText(vga, biosMode == kBiosText40 ? 40 : 80, 25);
            std::copy(kStandardColours.begin(), kStandardColours.end(), vga.palette.begin());
            break;
    }
    // A block load of the palette leaves the write position where it wrapped
    // to: entry 0, red.
    vga.paletteWriteEntry = 0;
    vga.paletteWriteComponent = 0;
    // The old position may lie outside a narrower grid, where `biosWriteCell` would drop the
    // character.
    vga.cursorRow = 0;
    vga.cursorColumn = 0;
}

void writePaletteDataPort(Vga& vga, std::uint8_t value) {
    Rgb6& entry = vga.palette[vga.paletteWriteEntry];
    // The DAC holds six bits a component, so the top two are dropped: 7Fh stores 63.
    const std::uint8_t six = value & 0x3F;
    switch (vga.paletteWriteComponent) {
        case 0:
            entry.red = six;
            break;
        case 1:
            entry.green = six;
            break;
        default:
            entry.blue = six;
            break;
    }
    if (++vga.paletteWriteComponent == 3) {
        vga.paletteWriteComponent = 0;
        ++vga.paletteWriteEntry;  // wraps from 255 to 0
    }
}

void biosSetCursor(Vga& vga, int row, int column) {
    vga.cursorRow = std::clamp(row, 0, vga.rows - 1);
    vga.cursorColumn = std::clamp(column, 0, vga.columns - 1);
}

void biosWriteCell(Vga& vga, int row, int column, std::uint8_t character, std::uint8_t attribute) {
    // Cells lie in one row-major run, so without this test column 80 of an 80-column row 0 would
    // land on row 1.
    if (row < 0 || row >= vga.rows || column < 0 || column >= vga.columns) return;
    vga.cell(row, column) = TextCell{character, attribute};
}

void biosScrollUp(Vga& vga, int top, int bottom) {
    // A single row has nothing to move up and is just blanked; with top below bottom the clearing
    // loop does nothing.
    if (top >= bottom) {
        biosClearRows(vga, top, bottom);
        return;
    }
    const auto first = vga.text.begin() + top * vga.columns;
    // The ranges overlap, which a forward copy allows because the target lies before the source.
    // For rows 0 to 23 of 80 columns, cells 80 to 1919 move to 0 to 1839 and row 24 stays put.
    std::copy(first + vga.columns, vga.text.begin() + (bottom + 1) * vga.columns, first);
    biosClearRows(vga, bottom, bottom);
}

void biosClearRows(Vga& vga, int top, int bottom) {
    for (int row = top; row <= bottom; ++row)
        for (int column = 0; column < vga.columns; ++column) vga.cell(row, column) = TextCell{};
}

void biosTeletype(Vga& vga, std::uint8_t character) {
    switch (character) {
        case '\r':
            vga.cursorColumn = 0;
            return;
        case '\n':
            if (vga.cursorRow == vga.rows - 1)
                biosScrollUp(vga, 0, vga.rows - 1);
            else
                ++vga.cursorRow;
            return;
        case '\b':
            // Moves without erasing and stops at column 0 rather than going back a row.
            if (vga.cursorColumn > 0) --vga.cursorColumn;
            return;
        case '\a':
            ++vga.bells;
            return;
        default:
            break;
    }
    biosWriteCell(vga, vga.cursorRow, vga.cursorColumn, character);
    // Wraps at once, so a character in the bottom right corner scrolls the screen. The nested call
    // returns from its line feed case and goes no deeper.
    if (++vga.cursorColumn == vga.columns) {
        vga.cursorColumn = 0;
        biosTeletype(vga, '\n');
    }
}

}  // namespace pc
