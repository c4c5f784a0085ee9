#include "host/crt_look.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define STARFIELD_CRT_WIDE 1
#endif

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

// Along the line, the spot blends neighbours over half a pixel at their edge.
int sharpened(double fraction) {
    const double f = std::clamp((fraction - 0.5) * 2.0 + 0.5, 0.0, 1.0);
    return static_cast<int>(std::lround(f * 256.0));
}

// Blurs `rows` x `columns` of `channels` channels in place with the
// binomial 1 4 6 4 1, `across` times along the rows and `down` times down
// the columns, the edges held.
void blur(std::vector<std::uint16_t>& light, std::vector<std::uint16_t>& scratch, int columns,
          int rows, int channels, int across, int down) {
    scratch.resize(light.size());
    const auto at = [](int i, int n) { return std::clamp(i, 0, n - 1); };
    const auto tap5 = [](int a, int b, int m, int d, int e) {
        return static_cast<std::uint16_t>((a + 4 * b + 6 * m + 4 * d + e + 8) >> 4);
    };
    for (int pass = 0; pass < across; ++pass) {
        for (int y = 0; y < rows; ++y) {
            const std::uint16_t* in = &light[static_cast<std::size_t>(y) * columns * channels];
            std::uint16_t* o = &scratch[static_cast<std::size_t>(y) * columns * channels];
            // The edges held; between them one run of channels, which vectorises.
            const auto edge = [&](int x) {
                for (int c = 0; c < channels; ++c)
                    o[x * channels + c] =
                        tap5(in[at(x - 2, columns) * channels + c],
                             in[at(x - 1, columns) * channels + c], in[x * channels + c],
                             in[at(x + 1, columns) * channels + c],
                             in[at(x + 2, columns) * channels + c]);
            };
            for (int x = 0; x < std::min(2, columns); ++x) edge(x);
            const int one = channels, two = 2 * channels;
            for (int i = two; i < (columns - 2) * channels; ++i)
                o[i] = tap5(in[i - two], in[i - one], in[i], in[i + one], in[i + two]);
            for (int x = std::max(2, columns - 2); x < columns; ++x) edge(x);
        }
        light.swap(scratch);
    }
    const auto row = [&](std::vector<std::uint16_t>& v, int y) {
        return &v[static_cast<std::size_t>(at(y, rows)) * columns * channels];
    };
    for (int pass = 0; pass < down; ++pass) {
        for (int y = 0; y < rows; ++y) {
            const std::uint16_t *a = row(light, y - 2), *b = row(light, y - 1), *m = row(light, y),
                                *d = row(light, y + 1), *e = row(light, y + 2);
            std::uint16_t* o = row(scratch, y);
            for (int i = 0; i < columns * channels; ++i)
                o[i] = static_cast<std::uint16_t>(
                    (a[i] + 4 * b[i] + 6 * m[i] + 4 * d[i] + e[i] + 8) >> 4);
        }
        light.swap(scratch);
    }
}

// A grey row's pixels in output columns [from, to), without the mask: each
// column the blend of frame columns left[x] and left[x] + 1 of `sum` by
// its weight (of 0 or 256, a frame column's own light), `grey` the pixel of
// each light. `sum` holds the column after the last too.
[[maybe_unused]] void blendGreyColumns(const std::uint32_t* sum, const std::int16_t* left,
                                       const std::int16_t* weights, const std::uint32_t* grey,
                                       int from, int to, std::uint32_t* row) {
    for (int x = from; x < to; ++x) {
        const std::uint32_t a = sum[left[x]], b = sum[left[x] + 1];
        row[x] = grey[static_cast<unsigned>(static_cast<int>(a) * 256 +
                                            static_cast<int>(b - a) * weights[x]) >>
                      16];
    }
}

#ifdef STARFIELD_CRT_WIDE
// The grey pixel of eight lights, the signal computed rather than looked
// up: in single precision, which rounds to the table's every entry (checked
// once, all of them, before it is used).
__attribute__((target("avx2"))) inline __m256i greyOf(__m256i light) {
    const __m256 scale = _mm256_set1_ps(static_cast<float>(255.0 / std::sqrt(double{kLinearTop})));
    const __m256 signal = _mm256_mul_ps(
        _mm256_sqrt_ps(_mm256_min_ps(_mm256_cvtepi32_ps(light), _mm256_set1_ps(kLinearTop))),
        scale);
    return _mm256_or_si256(
        _mm256_mullo_epi32(_mm256_cvtps_epi32(signal), _mm256_set1_epi32(0x010101)),
        _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

__attribute__((target("avx2"))) bool greyOfIsExact() {
    const auto& encode = fromLinear();
    for (int v = 0; v <= kLinearTop + 8; v += 8) {
        alignas(32) std::uint32_t pixels[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(pixels),
                           greyOf(_mm256_add_epi32(_mm256_set1_epi32(v),
                                                   _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))));
        for (int i = 0; i < 8; ++i)
            if (pixels[i] !=
                (0xFF000000u |
                 encode[static_cast<std::size_t>(std::min(v + i, kLinearTop))] * 0x010101u))
                return false;
    }
    return true;
}

// The same eight columns at a time where the processor has the wider
// vector unit. Where the picture is at least about as wide as the frame,
// the frame columns eight output columns read lie within eight of the
// first, so their sums come from one load and a permute. The lights come from the
// same whole-number steps as one at a time, so they are the same.
__attribute__((target("avx2"))) void blendGreyColumnsWide(const std::uint32_t* sum,
                                                          const std::int16_t* left,
                                                          const std::int16_t* weights,
                                                          const std::uint32_t* grey, int from,
                                                          int to, std::uint32_t* row) {
    int x = from;
    for (; x + 8 <= to; x += 8) {
        const int first = left[x];
        const __m256i lanes = _mm256_sub_epi32(
            _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(left + x))),
            _mm256_set1_epi32(first));
        const __m256i a = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + first)), lanes);
        const __m256i b = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + first + 1)), lanes);
        const __m256i w =
            _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + x)));
        const __m256i light =
            _mm256_srli_epi32(_mm256_add_epi32(_mm256_slli_epi32(a, 8),
                                               _mm256_mullo_epi32(_mm256_sub_epi32(b, a), w)),
                              16);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), greyOf(light));
    }
    blendGreyColumns(sum, left, weights, grey, x, to, row);
}

bool hasWideVectors() {
    static const bool has = __builtin_cpu_supports("avx2") && greyOfIsExact();
    return has;
}
#endif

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

    // The output columns whose left tap is each frame column: runs, as the
    // taps go left to right.
    spanStart_.assign(static_cast<std::size_t>(frame.width) + 1, width);
    for (int x = width - 1; x >= 0; --x)
        for (int u = 0; u <= columns_[static_cast<std::size_t>(x)].first; ++u)
            spanStart_[static_cast<std::size_t>(u)] = x;

    // Within each, the columns of weight 0, then those blended, then those
    // of 256: the weights grow along it.
    spans_.resize(static_cast<std::size_t>(frame.width));
    for (std::size_t u = 0; u < spans_.size(); ++u) {
        Span& span = spans_[u];
        span.first = spanStart_[u];
        span.end = spanStart_[u + 1];
        span.blendFirst = span.first;
        while (span.blendFirst < span.end &&
               columns_[static_cast<std::size_t>(span.blendFirst)].weight == 0)
            ++span.blendFirst;
        span.blendEnd = span.blendFirst;
        while (span.blendEnd < span.end &&
               columns_[static_cast<std::size_t>(span.blendEnd)].weight < 256)
            ++span.blendEnd;
    }
    weights_.resize(static_cast<std::size_t>(width));
    leftColumn_.resize(static_cast<std::size_t>(width));
    wideColumns_ = true;
    for (int x = 0; x < width; ++x) {
        weights_[static_cast<std::size_t>(x)] =
            static_cast<std::int16_t>(columns_[static_cast<std::size_t>(x)].weight);
        leftColumn_[static_cast<std::size_t>(x)] =
            static_cast<std::int16_t>(columns_[static_cast<std::size_t>(x)].first);
        if (x >= 7)
            wideColumns_ = wideColumns_ && columns_[static_cast<std::size_t>(x)].first -
                                                   columns_[static_cast<std::size_t>(x - 7)].first <
                                               8;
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

    // Back from linear light, the clipping at full light in the table: as
    // far as the brightest row's lines and glow can reach.
    int brightest = 0;
    for (const RowWeights& r : rows_)
        brightest = std::max(brightest, r.firstWeight + r.secondWeight + kGlowShare);
    const auto& encode = fromLinear();
    encode_.resize(static_cast<std::size_t>(kLinearTop * brightest / 256 * 384 / 256 + 2));
    greyPixel_.resize(encode_.size());
    for (std::size_t v = 0; v < encode_.size(); ++v) {
        encode_[v] = encode[std::min(v, std::size_t{kLinearTop})];
        greyPixel_[v] = 0xFF000000u | encode_[v] * 0x010101u;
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

// The columns between frame columns `from` and `to`: each between one
// frame column's centre and the next, blended from the two by its weight.
template <CrtLook::Mask mask, CrtLook::Order order>
void CrtLook::blend(const std::uint32_t* sum, int from, int to, std::uint32_t* row) const {
    const std::uint8_t* encode = encode_.data();
    const int last = frameWidth_ - 1;
    const auto pack = [&](const unsigned* light) {
        const std::uint32_t red = encode[light[0]], green = encode[light[1]],
                            blue = encode[light[2]];
        if constexpr (order == Order::argb)
            return 0xFF000000u | red << 16 | green << 8 | blue;
        else
            return 0xFF000000u | blue << 16 | green << 8 | red;
    };
    // A column of weight 0 or 256 is its frame column's own light; without
    // the mask, the same pixel all along the run of them.
    const auto own = [&](const std::uint32_t* s) {
        const unsigned light[3] = {s[0] >> 8, s[1] >> 8, s[2] >> 8};
        return pack(light);
    };
    std::uint32_t left = 0;
    if constexpr (mask == Mask::none) left = own(sum + static_cast<std::size_t>(from) * 3);
    for (int u = from; u < to; ++u) {
        const std::uint32_t* a = sum + static_cast<std::size_t>(u) * 3;
        const std::uint32_t* b = sum + static_cast<std::size_t>(std::min(u + 1, last)) * 3;
        const int base[3] = {static_cast<int>(a[0]) * 256, static_cast<int>(a[1]) * 256,
                             static_cast<int>(a[2]) * 256};
        const int rise[3] = {static_cast<int>(b[0] - a[0]), static_cast<int>(b[1] - a[1]),
                             static_cast<int>(b[2] - a[2])};
        const Span& span = spans_[static_cast<std::size_t>(u)];
        int x = span.first, end = span.end;
        std::uint32_t right = 0;
        if constexpr (mask == Mask::none) {
            right = own(b);
            for (; x < span.blendFirst; ++x) row[x] = left;
            end = span.blendEnd;
        }
        if constexpr (mask == Mask::none) {
            // Grey between two grey columns, as stars and text are: one
            // channel's sum for all three.
            if (a[0] == a[1] && a[1] == a[2] && b[0] == b[1] && b[1] == b[2]) {
                for (; x < end; ++x) {
                    const auto v = static_cast<unsigned>(
                                       base[0] + rise[0] * weights_[static_cast<std::size_t>(x)]) >>
                                   16;
                    row[x] = 0xFF000000u | encode[v] * 0x010101u;
                }
            }
        }
        for (; x < end; ++x) {
            const int w = weights_[static_cast<std::size_t>(x)];
            unsigned light[3];
            for (int c = 0; c < 3; ++c) {
                unsigned v = static_cast<unsigned>(base[c] + rise[c] * w) >> 16;
                if constexpr (mask == Mask::shown)
                    v = v * maskGain_[static_cast<std::size_t>(x) * 3 +
                                      static_cast<std::size_t>(c)] >>
                        8;
                light[c] = v;
            }
            row[x] = pack(light);
        }
        if constexpr (mask == Mask::none) {
            for (; x < span.end; ++x) row[x] = right;
            left = right;
        }
    }
}

// The same for a grey frame: one channel's sums, the three alike until
// the mask (if any) parts them.
template <CrtLook::Mask mask, CrtLook::Order order>
void CrtLook::blendGrey(const std::uint32_t* sum, int from, int to, std::uint32_t* row) const {
    const int last = frameWidth_ - 1;
    const std::int16_t* weights = weights_.data();
    for (int u = from; u < to; ++u) {
        const std::uint32_t a = sum[u], b = sum[std::min(u + 1, last)];
        const int base = static_cast<int>(a) * 256, rise = static_cast<int>(b - a);
        const Span& span = spans_[static_cast<std::size_t>(u)];
        if constexpr (mask == Mask::none) {
            // Weights 0 and 256 give the frame columns' own light.
            const std::uint32_t* grey = greyPixel_.data();
            const std::uint32_t left = grey[a >> 8], right = grey[b >> 8];
            int x = span.first;
            for (; x < span.blendFirst; ++x) row[x] = left;
            for (; x < span.blendEnd; ++x)
                row[x] = grey[static_cast<unsigned>(base + rise * weights[x]) >> 16];
            for (; x < span.end; ++x) row[x] = right;
        } else {
            const std::uint8_t* encode = encode_.data();
            for (int x = span.first; x < span.end; ++x) {
                const unsigned v = static_cast<unsigned>(base + rise * weights[x]) >> 16;
                const std::uint16_t* gain = &maskGain_[static_cast<std::size_t>(x) * 3];
                const std::uint32_t red = encode[v * gain[0] >> 8],
                                    green = encode[v * gain[1] >> 8],
                                    blue = encode[v * gain[2] >> 8];
                if constexpr (order == Order::argb)
                    row[x] = 0xFF000000u | red << 16 | green << 8 | blue;
                else
                    row[x] = 0xFF000000u | blue << 16 | green << 8 | red;
            }
        }
    }
}

void CrtLook::draw(const Frame& frame, int width, int height, std::uint32_t* out, int pitch,
                   Order order) {
    if (width <= 0 || height <= 0 || frame.width <= 0 || frame.height <= 0) return;
    prepare(frame, width, height);
    const auto& linear = toLinear();

    // The frame in linear light, and what of it is bright enough to glow.
    const std::size_t count = frame.pixels.size();
    const bool grey = std::all_of(frame.pixels.begin(), frame.pixels.end(),
                                  [](std::uint32_t p) { return ((p >> 8 ^ p) & 0xFFFF) == 0; });
    // A grey frame in one channel for all three: every step is then the
    // same for each.
    const auto channels = std::size_t{grey ? 1u : 3u};
    sourceLight_.resize(count * channels);
    if (grey) {
        for (std::size_t i = 0; i < count; ++i) sourceLight_[i] = linear[frame.pixels[i] & 0xFF];
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t p = frame.pixels[i];
            sourceLight_[i * 3] = linear[p >> 16 & 0xFF];
            sourceLight_[i * 3 + 1] = linear[p >> 8 & 0xFF];
            sourceLight_[i * 3 + 2] = linear[p & 0xFF];
        }
    }
    blurred_.resize(sourceLight_.size());
    for (std::size_t i = 0; i < sourceLight_.size(); ++i)
        blurred_[i] = static_cast<std::uint16_t>(std::max(0, sourceLight_[i] - kGlowFloor));
    // The glow of the bright dots reaches about two pixels of mode 13 every
    // way, whatever the mode.
    blur(blurred_, scratch_, frame.width, frame.height, static_cast<int>(channels),
         std::max(1, frame.width / 320), std::max(1, frame.height / 200));

    const std::size_t stride = static_cast<std::size_t>(frame.width) * channels;
    const std::size_t words = (static_cast<std::size_t>(frame.width) + 63) / 64;
    // Per frame row, a bit a frame column where there is light, and where
    // there is glow: an output row has light only where the rows it reads do.
    const auto markLight = [&](const std::vector<std::uint16_t>& light,
                               std::vector<std::uint64_t>& bits, unsigned above) {
        bits.resize(words * static_cast<std::size_t>(frame.height));
        const auto columns = static_cast<std::size_t>(frame.width);
        for (std::size_t v = 0; v < static_cast<std::size_t>(frame.height); ++v) {
            const std::uint16_t* in = &light[v * stride];
            // A word at a time, kept in a register while it is made.
            for (std::size_t k = 0; k < words; ++k) {
                const std::size_t from = k * 64, to = std::min(columns, from + 64);
                std::uint64_t word = 0;
                if (grey)
                    for (std::size_t u = from; u < to; ++u)
                        word |= std::uint64_t{in[u] > above} << (u - from);
                else
                    for (std::size_t u = from; u < to; ++u)
                        word |= std::uint64_t{std::max({in[u * 3], in[u * 3 + 1], in[u * 3 + 2]}) >
                                              above}
                                << (u - from);
                bits[v * words + k] = word;
            }
        }
    };
    markLight(sourceLight_, lineBits_, 0);
    // Glow alone of at most 3 adds at most 3 * kGlowShare / 256 of light,
    // less than the 1 that shows after the blend along the line.
    static_assert(3 * kGlowShare < 256);
    markLight(blurred_, glowBits_, 3);
    // Beyond the row, room for eight columns' loads at once.
    across_.resize(stride + 8);
    lit_.resize(words);
    const int last = frame.width - 1;
#ifdef STARFIELD_CRT_WIDE
    const bool wide = wideColumns_ && hasWideVectors();
#else
    constexpr bool wide = false;
#endif
    const auto wideGrey = [&](std::uint32_t* sum, int from, int to, std::uint32_t* row) {
        // The column after the right edge blends as the edge itself.
        if (to == frame.width) sum[frame.width] = sum[last];
#ifdef STARFIELD_CRT_WIDE
        blendGreyColumnsWide(sum, leftColumn_.data(), weights_.data(), greyPixel_.data(),
                             spanStart_[static_cast<std::size_t>(from)],
                             spanStart_[static_cast<std::size_t>(to)], row);
#else
        (void)from, (void)row;
#endif
    };
    const auto next = [&](int from, bool lit) {
        for (std::size_t k = static_cast<std::size_t>(from) / 64; k < words; ++k) {
            std::uint64_t word = lit ? lit_[k] : ~lit_[k];
            if (k == static_cast<std::size_t>(from) / 64) word &= ~std::uint64_t{0} << (from % 64);
            if (word)
                return std::min(frame.width, static_cast<int>(k * 64) + std::countr_zero(word));
        }
        return frame.width;
    };
    for (int y = 0; y < height; ++y) {
        const RowWeights& r = rows_[static_cast<std::size_t>(y)];
        const auto firstRow = static_cast<std::size_t>(r.firstLine / rowsPerLine_),
                   secondRow = static_cast<std::size_t>(r.secondLine / rowsPerLine_),
                   glowFirst = static_cast<std::size_t>(r.glowFirst),
                   glowSecond = static_cast<std::size_t>(r.glowSecond);
        // A column blends frame column u with u + 1 (or itself, at the
        // right edge), so it is black where both are.
        for (std::size_t k = 0; k < words; ++k)
            lit_[k] = lineBits_[firstRow * words + k] | lineBits_[secondRow * words + k] |
                      glowBits_[glowFirst * words + k] | glowBits_[glowSecond * words + k];
        for (std::size_t k = 0; k < words; ++k)
            lit_[k] |= lit_[k] >> 1 | (k + 1 < words ? lit_[k + 1] << 63 : 0);

        const std::uint16_t* first = &sourceLight_[firstRow * stride];
        const std::uint16_t* second = &sourceLight_[secondRow * stride];
        const std::uint16_t* glowA = &blurred_[glowFirst * stride];
        const std::uint16_t* glowB = &blurred_[glowSecond * stride];
        // Sixteen-bit factors, so that the products are the widening
        // multiplies every vector unit has.
        const auto firstWeight = static_cast<std::uint16_t>(r.firstWeight),
                   secondWeight = static_cast<std::uint16_t>(r.secondWeight),
                   glowKeep = static_cast<std::uint16_t>((256 - r.glowWeight) * kGlowShare),
                   glowTake = static_cast<std::uint16_t>(r.glowWeight * kGlowShare);
        std::uint32_t* sum = across_.data();
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int u = 0; u < frame.width;) {
            // Runs of black filled in one go.
            const int e = next(u, true);
            std::fill(row + spanStart_[static_cast<std::size_t>(u)],
                      row + spanStart_[static_cast<std::size_t>(e)], 0xFF000000u);
            if (e >= frame.width) break;
            u = next(e, false);
            // Across the lines first, at the frame's width, where there are
            // a fraction of the output's columns; the light in 1/256ths. The
            // run's last column blends with the one after it.
            const auto to = static_cast<std::size_t>(std::min(u, last) + 1) * channels;
            for (std::size_t i = static_cast<std::size_t>(e) * channels; i < to; ++i)
                sum[i] =
                    static_cast<std::uint32_t>(first[i] * firstWeight + second[i] * secondWeight +
                                               ((glowA[i] * glowKeep + glowB[i] * glowTake) >> 8));
            // Then along the line: the spot's blend of two neighbours, the
            // mask, and back from linear light.
            // (Black is the same in either order.)
            if (grey && mask_ && order == Order::rgba)
                blendGrey<Mask::shown, Order::rgba>(sum, e, u, row);
            else if (grey && mask_)
                blendGrey<Mask::shown, Order::argb>(sum, e, u, row);
            else if (grey && wide)
                wideGrey(sum, e, u, row);
            else if (grey)
                blendGrey<Mask::none, Order::argb>(sum, e, u, row);
            else if (mask_ && order == Order::rgba)
                blend<Mask::shown, Order::rgba>(sum, e, u, row);
            else if (mask_)
                blend<Mask::shown, Order::argb>(sum, e, u, row);
            else if (order == Order::rgba)
                blend<Mask::none, Order::rgba>(sum, e, u, row);
            else
                blend<Mask::none, Order::argb>(sum, e, u, row);
        }
    }
}

}  // namespace host
