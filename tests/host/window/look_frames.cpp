// The monitor's look of the first frames of 1760 stars, against a picture
// grabbed from the window: which frame, if any, it shows pixel for pixel.
//   look_frames GRAB.png X Y WIDTH HEIGHT FRAMES
// compares the grab's WIDTH x HEIGHT at X,Y with the look of each of the
// first FRAMES frames at that size; prints "frame N" and exits 0 on the
// first that is the same, else "none" with the nearest frame and exits 1.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/starfield.hpp"
#include "host/crt_look.hpp"
#include "host/display_frame.hpp"
#include "launcher/keys_text.hpp"
#include "runtime/runtime.hpp"
#include "support/headless_loop.hpp"

namespace {

std::vector<pc::Vga> firstFrames(long count) {
    testing_support::HeadlessLoop headless(count);
    std::vector<pc::Vga> seen;
    headless.screen.onPresent = [&](const pc::Pc& pc) {
        if (pc.vga.biosMode == 0x13) seen.push_back(pc.vga);
    };
    pc::Pc pc;
    // As the window's run has them typed ahead.
    const auto keys = launcher::parseKeysText("1760\\r");
    if (keys.ok())
        for (const pc::KeyPress& key : *keys) pc.keyboard.press(key);
    pc.attach(headless.loop);
    runtime::Runtime rt(pc);
    rt.run(app::runStarfield);
    pc.detach();
    return seen;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: look_frames GRAB.png X Y WIDTH HEIGHT FRAMES\n");
        return 2;
    }
    const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]), width = std::atoi(argv[4]),
              height = std::atoi(argv[5]);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, argv[1])) {
        std::fprintf(stderr, "look_frames: cannot read %s\n", argv[1]);
        return 2;
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) || x0 < 0 || y0 < 0 ||
        width <= 0 || height <= 0 || x0 + width > static_cast<int>(png.width) ||
        y0 + height > static_cast<int>(png.height)) {
        std::fprintf(stderr, "look_frames: %s does not hold that rectangle\n", argv[1]);
        return 2;
    }
    host::CrtLook look;
    host::Frame frame;
    std::vector<std::uint32_t> drawn(static_cast<std::size_t>(width) *
                                     static_cast<std::size_t>(height));
    long nearest = 0, fewest = -1, number = 0;
    for (const pc::Vga& vga : firstFrames(std::atol(argv[6]))) {
        ++number;
        host::composeFrame(vga, {}, frame);
        look.draw(frame, width, height, drawn.data(), width);
        long differ = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = drawn[static_cast<std::size_t>(y) * width + x];
                const unsigned char* g =
                    &rgb[(static_cast<std::size_t>(y0 + y) * png.width + (x0 + x)) * 3];
                if (g[0] != (p >> 16 & 0xFF) || g[1] != (p >> 8 & 0xFF) || g[2] != (p & 0xFF))
                    ++differ;
            }
        if (differ == 0) {
            std::printf("frame %ld\n", number);
            return 0;
        }
        if (fewest < 0 || differ < fewest) {
            fewest = differ;
            nearest = number;
        }
    }
    std::printf("none (nearest: frame %ld, %ld pixels differ)\n", nearest, fewest);
    return 1;
}
