#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/display_frame.hpp"
#include "pc/host.hpp"
#include "pc/vga.hpp"

namespace host::web {

struct WebSettings {
    std::optional<long> frames;  // after this frame the key poll sees a key
    int fps = 70;                // 0: unpaced
    bool screenshot = false;     // offer the last picture of the animation
};

// The page as the PC's display and keyboard. The program runs as one
// thread of control on the browser's only thread; every wait (the pacing of
// the animation, the wait for a key) hands the browser its event loop back
// until it is over, so the page never freezes.
class WebHost final : public pc::Host {
  public:
    explicit WebHost(const WebSettings& settings);

    void frameDone(pc::Pc& pc) override;
    void pump(pc::Pc& pc) override;
    bool waitForKey(pc::Pc& pc) override;

    // After the run: the last screen stays on the page, and the picture is
    // offered when it was asked for.
    void finish(pc::Pc& pc, int status);

  private:
    void show(const pc::Vga& vga, bool always);
    void pace();
    double seconds() const;

    WebSettings settings_;
    double start_ = 0;            // milliseconds of the page's clock
    double periodMs_ = 0;         // 0: unpaced
    double nextFrame_ = 0;
    bool pacing_ = false;
    double lastYield_ = 0;

    long frames_ = 0;
    double lastFrameEnd_ = -1;
    double programMs_ = 0;        // the program's own work between frames
    double presentMs_ = 0;

    Frame frame_, shownFrame_;
    std::vector<std::uint32_t> rgba_;
    std::vector<pc::TextCell> shownText_;
    std::uint8_t shownMode_ = 0xFF;
    unsigned bellsSounded_ = 0;

    bool haveSnapshot_ = false;
    std::array<std::uint8_t, pc::kPictureBytes> snapshotPicture_{};
    std::array<pc::Rgb6, 256> snapshotPalette_{};
};

}  // namespace host::web
