#pragma once
// The VGA DAC's output: the programmed 6-bit palette as the 8-bit colours a monitor shows.

#include <array>
#include <cstdint>

#include "pc/vga.hpp"

namespace pc {

// A 6-bit palette component as an 8-bit intensity: round(v * 255 / 63), so
// that 63 is full white and every step is as even as eight bits allow.
constexpr std::uint8_t dacIntensity(std::uint8_t v) {
    return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

struct Rgb8 {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

constexpr Rgb8 dacColour(const Rgb6& c) {
    return {dacIntensity(c.red), dacIntensity(c.green), dacIntensity(c.blue)};
}

using Palette = std::array<Rgb6, 256>;

// Every palette entry as the DAC sends it.
constexpr std::array<Rgb8, 256> dacColours(const Palette& palette) {
    std::array<Rgb8, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = dacColour(palette[i]);
    return colours;
}

}  // namespace pc
