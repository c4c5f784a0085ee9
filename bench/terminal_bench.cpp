// What the terminal host sends and spends per frame of the full star field
// on a 160x50 terminal: the half blocks in 24-bit and 256 colours, and the
// exact picture through kitty's graphics protocol. The frames are drawn
// beforehand, so the star logic is left out of the timing.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "app/starfield.hpp"
#include "pc/dac.hpp"
#include "host/terminal/cell_grid.hpp"
#include "host/terminal/kitty_image.hpp"
#include "host/terminal/screen_layout.hpp"
#include "pc/pc.hpp"
#include "steady_animation.hpp"

namespace {

using bench::kStars;
constexpr int kColumns = 160, kRows = 50;

constexpr int kFrames = 256;

// Records kFrames successive pictures once the base class has run its animation in. A call of next
// replaces pc.vga.picture alone, so a timed iteration pays for one array copy, and the palette
// stays as set-up left it.
struct Animation : bench::SteadyAnimation<> {
    std::vector<std::array<std::uint8_t, pc::kPictureBytes>> frames;
    int at = 0;
    Animation() {
        for (int f = 0; f < kFrames; ++f) {
            drawFrame();
            frames.push_back(pc.vga.picture);
        }
    }
    // The next frame (once in kFrames the animation jumps back to the start).
    void next() {
        pc.vga.picture = frames[static_cast<std::size_t>(at)];
        at = (at + 1) % kFrames;
    }
};

void halfBlocks(benchmark::State& state, host::terminal::ColourDepth depth) {
    using namespace host::terminal;
    Animation a;
    ScreenLayout layout;
    // The constructor leaves the last recorded picture in pc.vga, so the first change measured is
    // the jump from there back to frame 0.
    CellScreen shown = layout.compose(a.pc.vga, kColumns, kRows, PictureMethod::halfBlocks, 0.5);
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        a.next();
        CellScreen wanted = layout.compose(a.pc.vga, kColumns, kRows, PictureMethod::halfBlocks, 0.5);
        // Emptied, not replaced: the string normally keeps its capacity, so later frames seldom
        // pay for an allocation.
        out.clear();
        appendChanges(&shown.grid, wanted.grid, depth, out);
        bytes += out.size();
        // The next difference has to start from the screen just sent. Without this, each frame
        // would be compared with the very first one and the byte count would mean nothing.
        shown = std::move(wanted);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void halfBlocks24Bit(benchmark::State& state) {
    halfBlocks(state, host::terminal::ColourDepth::direct);
}
void halfBlocks256(benchmark::State& state) {
    halfBlocks(state, host::terminal::ColourDepth::indexed256);
}
BENCHMARK(halfBlocks24Bit)->Unit(benchmark::kMicrosecond);
BENCHMARK(halfBlocks256)->Unit(benchmark::kMicrosecond);

// Unlike halfBlocks, this hands over no earlier screen to compare with, just the current picture
// and its box. The box is worked out once because the terminal size is fixed.
void kittyImage(benchmark::State& state) {
    using namespace host::terminal;
    Animation a;
    const Box box = pictureBox(kColumns, kRows, 0.5);
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        a.next();
        out.clear();
        appendKittyImage(a.pc.vga, box, out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(kittyImage)->Unit(benchmark::kMicrosecond);

}  // namespace

// The ways the picture could travel to kitty, encoded from the RGB or the
// indexed picture: zlib at its fastest, zlib finding runs only, and an
// indexed PNG (kitty's f=100).
namespace payload {

// Looks each palette index up and writes three bytes for it, red first: pixel 2 fills bytes 6 to
// 8.
std::string rgbOf(const pc::Vga& vga) {
    std::string rgb(static_cast<std::size_t>(pc::kPictureBytes) * 3, '\0');
    for (int p = 0; p < pc::kPictureBytes; ++p) {
        const pc::Rgb6 e = vga.palette[vga.picture[static_cast<std::size_t>(p)]];
        rgb[static_cast<std::size_t>(3 * p)] = static_cast<char>(pc::dacIntensity(e.red));
        rgb[static_cast<std::size_t>(3 * p + 1)] = static_cast<char>(pc::dacIntensity(e.green));
        rgb[static_cast<std::size_t>(3 * p + 2)] = static_cast<char>(pc::dacIntensity(e.blue));
    }
    return rgb;
}

std::string zlibOf(const std::string& data, int strategy) {
    // Zeroed because deflateInit2 reads the allocator fields, and null ones select zlib's own
    // defaults.
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 15, 8, strategy);
    // The bound is asked for after the set-up because it depends on those settings. With room for
    // the worst case, a single deflate call with Z_FINISH can take the whole input, and total_out
    // then tells how much of the string to keep.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string pngOf(const pc::Vga& vga) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = pc::kPictureWidth;
    image.height = pc::kPictureHeight;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    // 256 entries of three bytes, in the red, green, blue order that PNG_FORMAT_RGB_COLORMAP asks
    // for.
    std::array<std::uint8_t, 768> map{};
    for (std::size_t i = 0; i < 256; ++i) {
        map[3 * i] = pc::dacIntensity(vga.palette[i].red);
        map[3 * i + 1] = pc::dacIntensity(vga.palette[i].green);
        map[3 * i + 2] = pc::dacIntensity(vga.palette[i].blue);
    }
    png_alloc_size_t size = 0;
    // The compressed size is not known beforehand: with a null buffer this call only reports it in
    // size, and the second call writes into a string of that length. Both calls fall within the
    // timing.
    png_image_write_to_memory(&image, nullptr, &size, 0, vga.picture.data(), 0, map.data());
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, vga.picture.data(), 0, map.data());
    out.resize(size);
    return out;
}

// The values travel as benchmark arguments and come back through state.range(0), so they also
// appear in the benchmark names: kittyPayload/1 is zlibRuns.
enum Variant { zlibFast, zlibRuns, indexedPng };

// The zlib variants also pay for rgbOf in each iteration, while the PNG takes the indices as they
// are. The bytes counted are the packed data alone, before any wrapping for the terminal.
void kittyPayload(benchmark::State& state) {
    Animation a;
    std::size_t bytes = 0;
    for (auto _ : state) {
        a.next();
        std::string packed;
        switch (state.range(0)) {
            case zlibFast:
                packed = zlibOf(rgbOf(a.pc.vga), Z_DEFAULT_STRATEGY);
                break;
            case zlibRuns:
                packed = zlibOf(rgbOf(a.pc.vga), Z_RLE);
                break;
            default:
                packed = pngOf(a.pc.vga);
        }
        bytes += packed.size();
        benchmark::DoNotOptimize(packed.data());
    }
    state.counters["bytes_per_frame"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(kittyPayload)
    ->Arg(zlibFast)
    ->Arg(zlibRuns)
    ->Arg(indexedPng)
    ->Unit(benchmark::kMicrosecond);

}  // namespace payload
