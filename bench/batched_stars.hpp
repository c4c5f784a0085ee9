#pragma once
// The plain float loop in the frame's batch shape: the honest floor of what the exact frame costs.

#include <array>
#include <cstdint>
#include <vector>

#include "pc/vga.hpp"
#include "runtime/random/random.hpp"

namespace bench {

// The program's loop written plainly in float, shaped as the exact frame is:
// batches of stars whose arithmetic the compiler may turn into vector code,
// then the plots star by star in order. The same spawns from the same
// generator, the projections, the colour and two plots per star, rounding
// with the processor's own instruction, no library calls. Like the exact
// frame it projects each star once a frame: the pixel a star was drawn at is
// where the next frame erases it. Built with the fast path's flags (see
// bench/CMakeLists.txt); its pictures are not the program's.
class BatchedStars {
  public:
    static constexpr int kBatch = 64;
    explicit BatchedStars(int stars);
    void frame();
    const std::uint8_t* picture() const { return picture_.data(); }

  private:
    void spawn(int i);
    void plot(int px, int py, int c);

    int stars_;
    std::vector<std::int16_t> x_, y_, drawnX_, drawnY_;
    std::vector<float> depth_;
    runtime::Random random_;
    std::array<std::uint8_t, pc::kPictureBytes> picture_{};
};

}  // namespace bench
