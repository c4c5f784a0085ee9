#pragma once
// The picture as a VGA monitor showed it: scan lines of a beam, a phosphor mask, bloom, in
// integers.

#include <cstdint>
#include <vector>

#include "host/display_frame.hpp"

namespace host {

// How the display's frame is drawn at the size it is shown.
enum class Look {
    sharp,  // hard pixel edges
    crt,    // the monitor's scan lines, mask and glow
};

// The monitor's picture of a frame at any size of 4:3 box. Every step is
// whole-number arithmetic on tables made with correctly rounded operations
// alone, so the window and the page (WebAssembly) get the same pixels. (A
// processor's vector unit computes the last table instead only once it has
// been checked to give every entry of it.)
//
// What is modelled, and why:
// - The lines the monitor draws: mode 13's 200 rows are sent twice each
//   (double scan), so 400 lines, as the text modes have; mode 12 has 480.
// - Each line is a beam's trace with a round-shouldered profile across it,
//   a little narrower than the line spacing, so that dark gaps show
//   between lines; its brightness is raised so that a field keeps its mean
//   light, and clipping at full light widens bright lines as a stronger
//   beam's larger spot does.
// - Along the line the spot is wider than a pixel: neighbours blend a
//   little at their edges.
// - All of it in linear light (the monitor's gamma taken as 2), as the
//   phosphors add up light, not signal levels.
// - Bloom: light of bright dots spread in the glass, a wide soft blur
//   of what is brighter than half the signal added over the lines, which
//   is what makes near stars glow on black.
// - An aperture grille (vertical red, green and blue stripes) only where
//   the output has at least three pixels a stripe triple at the density of
//   a 14-inch monitor's mask; elsewhere its mean, as a person at a distance
//   sees it.
// Left out: curvature, convergence errors, noise, interlace (VGA modes are
// progressive), the phosphors' decay (P22 decays within a frame at 70 Hz).
class CrtLook {
  public:
    // The least picture height that shows every line the monitor draws
    // with a gap beside it: two output rows a line.
    static constexpr int kLeastHeight = 800;
    // The least picture width at which the mask has its three pixels a
    // stripe triple at a monitor's density (about 850 triples across).
    static constexpr int kLeastMaskWidth = 2560;

    static bool fits(int height) { return height >= kLeastHeight; }

    // How the pixels drawn are laid out.
    enum class Order {
        argb,  // 0xAARRGGBB, as the frame and the window's textures are
        rgba,  // the bytes R, G, B, A, as a canvas takes them
    };

    // Draws `frame` into a `width` x `height` box of pixels, rows `pitch`
    // pixels apart.
    void draw(const Frame& frame, int width, int height, std::uint32_t* out, int pitch,
              Order order = Order::argb);

  private:
    void prepare(const Frame& frame, int width, int height);
    enum class Mask { none, shown };
    template <Mask mask, Order order>
    void blend(const std::uint32_t* sum, int from, int to, std::uint32_t* row) const;
    template <Mask mask, Order order>
    void blendGrey(const std::uint32_t* sum, int from, int to, std::uint32_t* row) const;

    struct Tap {
        int first, second;  // source indices
        int weight;         // of the second, 0..256
    };

    int frameWidth_ = 0, frameHeight_ = 0, width_ = 0, height_ = 0;
    int lines_ = 0;        // scan lines the monitor draws
    int rowsPerLine_ = 1;  // frame rows a line repeats (2: double scan)
    std::vector<Tap> columns_;
    std::vector<std::int16_t> weights_;     // the columns' taps' weights, packed
    std::vector<std::int16_t> leftColumn_;  // and their first taps
    bool wideColumns_ = false;  // eight columns never reach more than eight frame columns
    std::vector<int> spanStart_;
    // Per frame column, the output columns tapping it first: [first, end),
    // of which [blendFirst, blendEnd) have a weight between 0 and 256.
    struct Span {
        int first, end, blendFirst, blendEnd;
    };
    std::vector<Span> spans_;  // per frame column, the first output column tapping it first
    // Per output row: the two nearest lines and their beam weights, and
    // the frame rows the glow is blended from.
    struct RowWeights {
        int firstLine, secondLine;
        int firstWeight, secondWeight;  // 1/256ths, brightness raised
        int glowFirst, glowSecond, glowWeight;
    };
    std::vector<RowWeights> rows_;
    std::vector<std::uint16_t> maskGain_;  // per column and channel, 1/256ths
    bool mask_ = false;
    std::vector<std::uint8_t> encode_;      // linear light to signal, clipped at full light
    std::vector<std::uint32_t> greyPixel_;  // the same, as the grey pixel drawn

    // The frame in linear light, and the glow: what is bright, blurred.
    std::vector<std::uint16_t> sourceLight_, blurred_, scratch_;
    // An output row's light at the frame's width, and where it has any.
    std::vector<std::uint32_t> across_;
    // Bits a frame column: per frame row where there is light and glow,
    // and where an output row has any.
    std::vector<std::uint64_t> lineBits_, glowBits_, lit_;
};

}  // namespace host
