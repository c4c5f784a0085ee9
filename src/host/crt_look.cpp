#include "host/crt_look.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace host {
namespace {

constexpr int kLinearTop = 4095;  // linear light in 12 bits

// The monitor's gamma taken as 2: squares and square roots are correctly
// rounded everywhere, where a power function is not.
const std::array<std::uint16_t, 256>& toLinear() {
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        for (int v = 0; v < 256; ++v) {
            const double x = v / 255.0;
            t[static_cast<std::size_t>(v)] =
                static_cast<std::uint16_t>(std::lround(x * x * kLinearTop));
        }
        return t;
    }();
    return table;
}

const std::array<std::uint8_t, kLinearTop + 1>& fromLinear() {
    static const std::array<std::uint8_t, kLinearTop + 1> table = [] {
        std::array<std::uint8_t, kLinearTop + 1> t{};
        for (int v = 0; v <= kLinearTop; ++v)
            t[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(
                std::lround(std::sqrt(static_cast<double>(v) / kLinearTop) * 255.0));
        return t;
    }();
    return table;
}

// The beam's profile across its line at distance `d` (in line spacings)
// from the line's centre: round-shouldered, gone at `kBeamReach`.
constexpr double kBeamReach = 0.65;
double beam(double d) {
    const double r = d / kBeamReach;
    if (r >= 1.0) return 0.0;
    const double s = 1.0 - r * r;
    return s * s;
}
// Its mean over a line spacing (the integral of the profile), which the
// brightness is raised by so that a field keeps its light: 16/15 of the reach.
constexpr double kBeamMean = kBeamReach * 16.0 / 15.0;

// How much of a bright dot's light the glass spreads into the glow, and the
// light below which a dot spreads none that would show (a quarter of full
// light is half the signal).
constexpr int kGlowShare = 64;  // of 256
constexpr int kGlowFloor = kLinearTop / 4;

// Output pixels in a block that is drawn or left black as a whole: most of
// a star field is black, far from any star's light.
constexpr int kBlock = 8;

// Along the line, the spot blends neighbours over half a pixel at their edge.
int sharpened(double fraction) {
    const double f = std::clamp((fraction - 0.5) * 2.0 + 0.5, 0.0, 1.0);
    return static_cast<int>(std::lround(f * 256.0));
}

// Blurs `rows` x `columns` of three channels in place with the binomial
// 1 4 6 4 1, `across` times along the rows and `down` times down the
// columns, the edges held.
void blur(std::vector<std::uint16_t>& light, std::vector<std::uint16_t>& scratch, int columns,
          int rows, int across, int down) {
    scratch.resize(light.size());
    const auto at = [](int i, int n) { return std::clamp(i, 0, n - 1); };
    for (int pass = 0; pass < across; ++pass) {
        for (int y = 0; y < rows; ++y) {
            const std::uint16_t* in = &light[static_cast<std::size_t>(y) * columns * 3];
            std::uint16_t* o = &scratch[static_cast<std::size_t>(y) * columns * 3];
            for (int x = 0; x < columns; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int sum = in[at(x - 2, columns) * 3 + c] +
                                    4 * in[at(x - 1, columns) * 3 + c] + 6 * in[x * 3 + c] +
                                    4 * in[at(x + 1, columns) * 3 + c] +
                                    in[at(x + 2, columns) * 3 + c];
                    o[x * 3 + c] = static_cast<std::uint16_t>((sum + 8) >> 4);
                }
        }
        light.swap(scratch);
    }
    const auto row = [&](std::vector<std::uint16_t>& v, int y) {
        return &v[static_cast<std::size_t>(at(y, rows)) * columns * 3];
    };
    for (int pass = 0; pass < down; ++pass) {
        for (int y = 0; y < rows; ++y) {
            const std::uint16_t *a = row(light, y - 2), *b = row(light, y - 1), *m = row(light, y),
                                *d = row(light, y + 1), *e = row(light, y + 2);
            std::uint16_t* o = row(scratch, y);
            for (int i = 0; i < columns * 3; ++i)
                o[i] = static_cast<std::uint16_t>(
                    (a[i] + 4 * b[i] + 6 * m[i] + 4 * d[i] + e[i] + 8) >> 4);
        }
        light.swap(scratch);
    }
}

}  // namespace

void CrtLook::prepare(const Frame& frame, int width, int height) {
    if (frame.width == frameWidth_ && frame.height == frameHeight_ && width == width_ &&
        height == height_)
        return;
    frameWidth_ = frame.width;
    frameHeight_ = frame.height;
    width_ = width;
    height_ = height;
    // Fewer than 300 rows are sent twice each, as mode 13's 200 are.
    rowsPerLine_ = frame.height < 300 ? 2 : 1;
    lines_ = frame.height * rowsPerLine_;

    columns_.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const double at = std::clamp((x + 0.5) * frame.width / width - 0.5, 0.0, frame.width - 1.0);
        const int left = static_cast<int>(std::floor(at));
        columns_[static_cast<std::size_t>(x)] = {left, std::min(left + 1, frame.width - 1),
                                                 sharpened(at - left)};
    }

    // The columns each frame pixel is a tap of: a run, as the taps go left to right.
    reaches_.assign(static_cast<std::size_t>(frame.width), Reach{width, 0});
    for (int x = 0; x < width; ++x)
        for (int u : {columns_[static_cast<std::size_t>(x)].first,
                      columns_[static_cast<std::size_t>(x)].second}) {
            Reach& reach = reaches_[static_cast<std::size_t>(u)];
            reach.first = std::min(reach.first, x);
            reach.end = std::max(reach.end, x + 1);
        }

    rows_.resize(static_cast<std::size_t>(height));
    const double raise = (256 - kGlowShare) / kBeamMean;
    for (int y = 0; y < height; ++y) {
        // Row 0 on the first line's centre: at two rows a line, each line
        // is then a bright row and a dark one rather than two alike; the
        // picture moves by less than a row.
        const double s = static_cast<double>(y) * lines_ / height;
        const int first = static_cast<int>(std::floor(s));
        const double d = s - first;
        const double t =
            std::clamp((y + 0.5) * frame.height / height - 0.5, 0.0, frame.height - 1.0);
        const int glowFirst = static_cast<int>(std::floor(t));
        rows_[static_cast<std::size_t>(y)] = {
            std::clamp(first, 0, lines_ - 1),
            std::clamp(first + 1, 0, lines_ - 1),
            first < 0 ? 0 : static_cast<int>(std::lround(beam(d) * raise)),
            first + 1 >= lines_ ? 0 : static_cast<int>(std::lround(beam(1.0 - d) * raise)),
            glowFirst,
            std::min(glowFirst + 1, frame.height - 1),
            static_cast<int>(std::lround((t - glowFirst) * 256.0))};
    }

    // Red, green and blue stripes, one output column each; their own colour
    // at full light and the others at half, raised so the mean stays.
    mask_ = width >= kLeastMaskWidth;
    maskGain_.assign(static_cast<std::size_t>(width) * 3, 256);
    if (mask_)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                maskGain_[static_cast<std::size_t>(x) * 3 + c] =
                    static_cast<std::uint16_t>(c == x % 3 ? 384 : 192);
}

void CrtLook::draw(const Frame& frame, int width, int height, std::uint32_t* out, int pitch) {
    if (width <= 0 || height <= 0 || frame.width <= 0 || frame.height <= 0) return;
    prepare(frame, width, height);
    const auto& linear = toLinear();
    const auto& encode = fromLinear();
    const std::size_t wide = static_cast<std::size_t>(width) * 3;

    // The frame in linear light, then each row widened along the line.
    sourceLight_.resize(static_cast<std::size_t>(frame.width) * frame.height * 3);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        const std::uint32_t p = frame.pixels[i];
        sourceLight_[i * 3] = linear[p >> 16 & 0xFF];
        sourceLight_[i * 3 + 1] = linear[p >> 8 & 0xFF];
        sourceLight_[i * 3 + 2] = linear[p & 0xFF];
    }
    const std::size_t blocks = (static_cast<std::size_t>(width) + kBlock - 1) / kBlock;
    const auto widen = [&](const std::vector<std::uint16_t>& source,
                           std::vector<std::uint16_t>& into, std::vector<std::uint8_t>& lit) {
        into.assign(wide * static_cast<std::size_t>(frame.height), 0);
        lit.assign(blocks * static_cast<std::size_t>(frame.height), 0);
        for (int y = 0; y < frame.height; ++y) {
            const std::uint16_t* in = &source[static_cast<std::size_t>(y) * frame.width * 3];
            std::uint16_t* o = &into[static_cast<std::size_t>(y) * wide];
            std::uint8_t* litRow = &lit[static_cast<std::size_t>(y) * blocks];
            // Only the columns a lit pixel reaches: the rest stays black.
            for (int u = 0; u < frame.width; ++u) {
                if ((in[u * 3] | in[u * 3 + 1] | in[u * 3 + 2]) == 0) continue;
                const Reach& reach = reaches_[static_cast<std::size_t>(u)];
                for (int x = reach.first; x < reach.end; ++x) {
                    const Tap& tap = columns_[static_cast<std::size_t>(x)];
                    int any = 0;
                    for (int c = 0; c < 3; ++c) {
                        const int a = in[tap.first * 3 + c], b = in[tap.second * 3 + c];
                        const int v = a + (((b - a) * tap.weight + 128) >> 8);
                        o[x * 3 + c] = static_cast<std::uint16_t>(v);
                        any |= v;
                    }
                    if (any) litRow[x / kBlock] = 1;
                }
            }
        }
    };
    widen(sourceLight_, lineLight_, lineLit_);
    // The glow of the bright dots reaches about two pixels of mode 13 every
    // way, whatever the mode.
    blurred_ = sourceLight_;
    for (std::uint16_t& v : blurred_) v = static_cast<std::uint16_t>(std::max(0, v - kGlowFloor));
    blur(blurred_, sourceLight_, frame.width, frame.height, std::max(1, frame.width / 320),
         std::max(1, frame.height / 200));
    widen(blurred_, glowLight_, glowLit_);

    for (int y = 0; y < height; ++y) {
        const RowWeights& r = rows_[static_cast<std::size_t>(y)];
        const std::uint16_t* first =
            &lineLight_[static_cast<std::size_t>(r.firstLine / rowsPerLine_) * wide];
        const std::uint16_t* second =
            &lineLight_[static_cast<std::size_t>(r.secondLine / rowsPerLine_) * wide];
        const std::uint16_t* glowA = &glowLight_[static_cast<std::size_t>(r.glowFirst) * wide];
        const std::uint16_t* glowB = &glowLight_[static_cast<std::size_t>(r.glowSecond) * wide];
        const int glowKeep = (256 - r.glowWeight) * kGlowShare,
                  glowTake = r.glowWeight * kGlowShare;
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * pitch;
        const std::uint8_t* lit[4] = {
            &lineLit_[static_cast<std::size_t>(r.firstLine / rowsPerLine_) * blocks],
            &lineLit_[static_cast<std::size_t>(r.secondLine / rowsPerLine_) * blocks],
            &glowLit_[static_cast<std::size_t>(r.glowFirst) * blocks],
            &glowLit_[static_cast<std::size_t>(r.glowSecond) * blocks]};
        for (int x = 0; x < width; x += kBlock) {
            const std::size_t b = static_cast<std::size_t>(x / kBlock);
            const int end = std::min(width, x + kBlock);
            if (!(lit[0][b] | lit[1][b] | lit[2][b] | lit[3][b])) {
                std::fill(row + x, row + end, 0xFF000000u);
                continue;
            }
            // The block's channels in one run, then back from linear light.
            const std::size_t from = static_cast<std::size_t>(x) * 3,
                              count = static_cast<std::size_t>(end - x) * 3;
            std::uint16_t light[kBlock * 3];
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t i = from + k;
                const int scan = first[i] * r.firstWeight + second[i] * r.secondWeight;
                const int glow = (glowA[i] * glowKeep + glowB[i] * glowTake) >> 8;
                light[k] = static_cast<std::uint16_t>(std::min(
                    static_cast<int>((static_cast<unsigned>(scan + glow) >> 8) * maskGain_[i] >> 8),
                    kLinearTop));
            }
            for (int p = 0; p < end - x; ++p)
                row[x + p] = 0xFF000000u | static_cast<std::uint32_t>(encode[light[p * 3]]) << 16 |
                             static_cast<std::uint32_t>(encode[light[p * 3 + 1]]) << 8 |
                             encode[light[p * 3 + 2]];
        }
    }
}

}  // namespace host
