#pragma once
// The picture as it stood after the last frame, kept for a screenshot at the end of the run.

#include <array>
#include <cstdint>

#include "host/frame_loop.hpp"
#include "pc/vga.hpp"

namespace host {

class Snapshot final : public FrameObserver {
  public:
    void frameDrawn(const pc::Vga& vga) override {
        picture_ = vga.picture;
        palette_ = vga.palette;
        taken_ = true;
    }

    bool taken() const { return taken_; }
    const std::array<std::uint8_t, pc::kPictureBytes>& picture() const { return picture_; }
    const std::array<pc::Rgb6, 256>& palette() const { return palette_; }

  private:
    bool taken_ = false;
    std::array<std::uint8_t, pc::kPictureBytes> picture_{};
    std::array<pc::Rgb6, 256> palette_{};
};

}  // namespace host
