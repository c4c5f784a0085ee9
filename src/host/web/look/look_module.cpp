// The page's painter's half in WebAssembly: the frame the program composed,
// drawn as the monitor's look or as its own pixels in the byte order a
// canvas takes. A module of its own, so that a worker can draw without the
// program, with the very code the window draws with.

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/crt_look.hpp"
#include "host/display_frame.hpp"

namespace {

host::Frame frame;
host::CrtLook monitor;
std::vector<std::uint32_t> drawn;

}  // namespace

extern "C" {

// Where the painter writes the next frame's 0xAARRGGBB pixels.
EMSCRIPTEN_KEEPALIVE std::uint32_t* starfield_look_frame(int width, int height) {
    frame.width = frame.squareWidth = width;
    frame.height = frame.squareHeight = height;
    frame.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return frame.pixels.data();
}

// The frame as the monitor showed it in a `width` x `height` box, R, G, B, A.
EMSCRIPTEN_KEEPALIVE std::uint32_t* starfield_look_crt(int width, int height) {
    drawn.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    monitor.draw(frame, width, height, drawn.data(), width, host::CrtLook::Order::rgba);
    return drawn.data();
}

// The frame's own pixels, R, G, B, A, for the canvas to scale.
EMSCRIPTEN_KEEPALIVE std::uint32_t* starfield_look_sharp() {
    drawn.resize(frame.pixels.size());
    std::transform(frame.pixels.begin(), frame.pixels.end(), drawn.begin(), [](std::uint32_t p) {
        return (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
    });
    return drawn.data();
}

}  // extern "C"
