/*
 * Scales a frame of 32-bit pixels in two passes, across and then down, through precomputed tables
 * that name two source pixels and a blend weight for each shown column and row. Both public paths
 * call prepare first, which rebuilds the tables only when a size changes. rowsReached turns
 * changed frame rows into the shown rows that depend on them, and scaleRows redraws such a run,
 * widening just the frame rows it needs into a shared buffer.
 */
#include "host/window/sharp_scaler.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host::window {
namespace {

// a + (b - a) * weight / 256 in each 8-bit channel, rounded.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    if (weight == 0 || a == b) return a;
    const std::uint32_t keep = 256 - weight, half = 0x00800080u;
    // Two channels are blended at once, each with 8 spare bits above it. The largest sum, 255 *
    // 256 + 128 = 65408, fits in 16 bits, so nothing carries into the neighbour.
    const std::uint32_t redBlue =
        ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + half) >> 8;
    const std::uint32_t alphaGreen =
        ((a >> 8 & 0x00FF00FFu) * keep + (b >> 8 & 0x00FF00FFu) * weight + half) >> 8;
    return (redBlue & 0x00FF00FFu) | (alphaGreen & 0x00FF00FFu) << 8;
}

}  // namespace

// Needs step to be a whole multiple of source, and at least source, or the division by factor
// fails. With source 320, step 640 and shown 480, i = 1 samples at 1.5: enlarged pixels 1 and 2,
// so source pixels 0 and 1 with weight 128. For i = 0 both fall in source pixel 0.
void SharpScaler::taps(std::vector<Tap>& out, int shown, int step, int source) {
    out.resize(static_cast<std::size_t>(shown));
    const int factor = step / source;
    for (int i = 0; i < shown; ++i) {
        // The linear filter's sampling point on the enlarged image, between
        // the centres of two of its pixels.
        const double at = std::clamp((i + 0.5) * step / shown - 0.5, 0.0, step - 1.0);
        const int left = static_cast<int>(std::floor(at));
        const int right = std::min(left + 1, step - 1);
        // Rounding can give 256, which mix turns into exactly the second pixel.
        const auto weight = static_cast<std::uint32_t>(std::lround((at - left) * 256.0));
        out[static_cast<std::size_t>(i)] = {left / factor, right / factor, weight};
    }
}

void SharpScaler::prepare(const Frame& frame, const Layout& layout) {
    const int width = layout.shown.width, height = layout.shown.height;
    if (frame.width == frameWidth_ && frame.height == frameHeight_ && width == shownWidth_ &&
        height == shownHeight_ && layout.stepWidth == stepWidth_ &&
        layout.stepHeight == stepHeight_)
        return;
    frameWidth_ = frame.width;
    frameHeight_ = frame.height;
    shownWidth_ = width;
    shownHeight_ = height;
    stepWidth_ = layout.stepWidth;
    stepHeight_ = layout.stepHeight;
    taps(columns_, width, layout.stepWidth, frame.width);
    // A width that is a whole multiple of the frame's needs no filtering
    // across: each shown pixel is one frame pixel.
    columnsExact_ =
        std::all_of(columns_.begin(), columns_.end(), [](const Tap& t) { return t.weight == 0; });
    taps(rows_, height, layout.stepHeight, frame.height);
}

SharpScaler::Rows SharpScaler::rowsReached(const Frame& frame, const Layout& layout, int frameFirst,
                                           int frameLast) {
    prepare(frame, layout);
    // If no row is reached, this stays with first above last, which scaleRows takes as nothing to
    // do.
    Rows reached{layout.shown.height, -1};
    // The taps only go forward, so the rows reached are one run.
    for (int y = 0; y < layout.shown.height; ++y) {
        const Tap& t = rows_[static_cast<std::size_t>(y)];
        if (t.second < frameFirst || t.first > frameLast) continue;
        reached.first = std::min(reached.first, y);
        reached.last = y;
    }
    return reached;
}

void SharpScaler::scaleRows(const Frame& frame, const Layout& layout, std::uint32_t* out, int pitch,
                            int first, int last) {
    prepare(frame, layout);
    if (first > last) return;
    const int width = layout.shown.width;
    spread_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(frame.height));
    // Taps never go backwards, so these two bound every frame row the run reads. Rows of spread_
    // outside them may hold old pixels.
    const int spreadFirst = rows_[static_cast<std::size_t>(first)].first;
    const int spreadLast = rows_[static_cast<std::size_t>(last)].second;
    for (int y = spreadFirst; y <= spreadLast; ++y) {
        const std::uint32_t* in = &frame.pixels[static_cast<std::size_t>(y * frame.width)];
        std::uint32_t* row =
            &spread_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)];
        if (columnsExact_) {
            for (int x = 0; x < width; ++x)
                row[x] = in[columns_[static_cast<std::size_t>(x)].first];
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const Tap& t = columns_[static_cast<std::size_t>(x)];
            row[x] = mix(in[t.first], in[t.second], t.weight);
        }
    }
    for (int y = first; y <= last; ++y) {
        const Tap& t = rows_[static_cast<std::size_t>(y)];
        const std::uint32_t* top =
            &spread_[static_cast<std::size_t>(t.first) * static_cast<std::size_t>(width)];
        const std::uint32_t* bottom =
            &spread_[static_cast<std::size_t>(t.second) * static_cast<std::size_t>(width)];
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y - first) * pitch;
        // Within one enlarged source row both taps name the same row, so a copy gives what
        // blending would.
        if (t.first == t.second || t.weight == 0) {
            std::memcpy(row, top, static_cast<std::size_t>(width) * sizeof *row);
        } else {
            for (int x = 0; x < width; ++x) row[x] = mix(top[x], bottom[x], t.weight);
        }
    }
}

}  // namespace host::window
