// Draws the program's icon from its own animation, at build time: runs the
// program headless, lets the last frames leave trails, and reduces the middle
// of the screen to a rounded square at each size an icon theme asks for.
//
//   starfield_icon_generator FOLDER
//
// writes FOLDER/hicolor/<N>x<N>/apps/starfield.png.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/starfield.hpp"
#include "host/frame_loop.hpp"
#include "host/headless_screen.hpp"
#include "host/png_writer.hpp"
#include "pc/key_table.hpp"
#include "pc/pc.hpp"
#include "runtime/runtime.hpp"

namespace {

// Few stars, so that a single trail still reads at 16 pixels; the frames
// are late enough that every star has left the centre once.
constexpr int kStars = 150;
constexpr long kLastFrame = 80;
constexpr long kTrailFrames = 10;
// The square taken from the middle of the 320x200 picture: its full height.
constexpr int kCrop = pc::kPictureHeight;

constexpr double kGamma = 2.2;

// For every pixel, the brightest light it had over the last frames, in
// linear light, so each star leaves a short trail away from the centre as in
// the eye of someone watching the animation.
class Trails final : public host::FrameObserver {
  public:
    Trails() : light_(pc::kPictureBytes) {}

    void frameDrawn(const pc::Vga& vga) override {
        if (frames_ + kTrailFrames >= kLastFrame) {
            for (std::size_t i = 0; i < light_.size(); ++i) {
                const pc::Rgb6 c = vga.palette[vga.picture[i]];
                const double v = std::max({c.red, c.green, c.blue}) / 63.0;
                light_[i] = std::max(light_[i], std::pow(v, kGamma));
            }
        }
        ++frames_;
    }

    double at(int x, int y) const {
        return light_[static_cast<std::size_t>(y * pc::kPictureWidth + x)];
    }

  private:
    long frames_ = 0;
    std::vector<double> light_;
};

// The light of the square of side kCrop at (left, top), averaged over the
// area each of n x n icon pixels covers. A reduced trail covers a small part
// of its pixel, so the average is brightened in step with the reduction, or
// the trails would fade into the black at the small sizes. (The last
// pixel's edge may come out a rounding above kCrop: the loops stop there.)
std::vector<double> reduce(const Trails& trails, int left, int top, int n) {
    std::vector<double> out(static_cast<std::size_t>(n) * n);
    const double step = static_cast<double>(kCrop) / n;
    const double gain = std::max(1.0, step);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double x0 = x * step, x1 = x0 + step, y0 = y * step, y1 = y0 + step;
            double sum = 0;
            for (int sy = static_cast<int>(y0); sy < y1 && sy < kCrop; ++sy)
                for (int sx = static_cast<int>(x0); sx < x1 && sx < kCrop; ++sx) {
                    const double w = (std::min(sx + 1.0, x1) - std::max<double>(sx, x0)) *
                                     (std::min(sy + 1.0, y1) - std::max<double>(sy, y0));
                    sum += w * trails.at(left + sx, top + sy);
                }
            out[static_cast<std::size_t>(y * n + x)] = std::min(1.0, sum / (step * step) * gain);
        }
    return out;
}

// How much of pixel (x, y) lies inside a square of side n with corners
// rounded to a radius of n/8, sampled 4x4 per pixel.
double cover(int x, int y, int n) {
    const double r = n / 8.0;
    int inside = 0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const double px = x + (i + 0.5) / 4, py = y + (j + 0.5) / 4;
            const double dx = std::max({r - px, px - (n - r), 0.0});
            const double dy = std::max({r - py, py - (n - r), 0.0});
            inside += dx * dx + dy * dy <= r * r;
        }
    return inside / 16.0;
}

std::vector<std::uint8_t> iconPixels(const Trails& trails, int n) {
    const std::vector<double> light =
        reduce(trails, (pc::kPictureWidth - kCrop) / 2, (pc::kPictureHeight - kCrop) / 2, n);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * n + x);
            const auto grey =
                static_cast<std::uint8_t>(std::lround(std::pow(light[i], 1 / kGamma) * 255));
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = grey;
            rgba[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(cover(x, y, n) * 255));
        }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    // The sizes come from the build, which also installs them.
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (argc < 3 || std::find(sizes.begin(), sizes.end(), 0) != sizes.end()) {
        std::fprintf(stderr, "usage: %s FOLDER SIZE...\n", argv[0]);
        return 2;
    }

    pc::Pc pc;
    pc.dos.stdinIsConsole = true;
    pc.dos.stdoutIsConsole = false;
    pc.dos.stdoutSink = [](std::string_view) {};
    for (const char c : std::to_string(kStars) + "\r")
        pc.keyboard.press(
            *pc::biosKeyFor(*pc::keyStrokeForCharacter(static_cast<std::uint8_t>(c))));
    host::HeadlessScreen headless;
    const host::SteadyClock clock;
    host::FrameLoop loop(headless, {kLastFrame, 0}, clock);
    Trails trails;
    loop.attach(trails);
    pc.attach(loop);
    runtime::Runtime runtime(pc);
    const int status = runtime.run(app::runStarfield);
    pc.detach();
    if (status != 0 || loop.framesDrawn() != kLastFrame) {
        std::fprintf(stderr, "starfield_icon_generator: the program drew %ld frames, status %d\n",
                     loop.framesDrawn(), status);
        return 1;
    }

    for (const int n : sizes) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / "hicolor" /
                                             (std::to_string(n) + "x" + std::to_string(n)) / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const host::Result<void> written =
            host::writeRgbaPng((folder / "starfield.png").string(), n, n, iconPixels(trails, n));
        if (!written) {
            std::fprintf(stderr, "starfield_icon_generator: %s\n", written.error().c_str());
            return 1;
        }
    }
    return 0;
}
