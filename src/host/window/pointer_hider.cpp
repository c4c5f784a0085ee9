/*
 * Shows or hides the SDL cursor from the time of the last movement, calling SDL only when the
 * state changes.
 */
#include "host/window/pointer_hider.hpp"

#include <SDL.h>

namespace host::window {

void PointerHider::start(bool fullscreen) {
    // Backdated by the full rest, so the update below hides the pointer even outside full screen.
    moved_ = WallClock::now() - kRest;
    update(fullscreen);
}

void PointerHider::moved(bool fullscreen) {
    moved_ = WallClock::now();
    update(fullscreen);
}

void PointerHider::update(bool fullscreen) {
    const bool shown = !fullscreen && WallClock::now() - moved_ < kRest;
    if (shown == shown_) return;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    shown_ = shown;
}

std::optional<PointerHider::WallClock::time_point> PointerHider::hideDue() const {
    if (!shown_) return std::nullopt;
    return moved_ + kRest;
}

}  // namespace host::window
