#pragma once
// Owners of what SDL hands out, closed once in order, or abandoned when their display is gone.

#include <SDL.h>

#include <memory>

namespace host::window {

struct DestroyWindow {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct DestroyRenderer {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct DestroyTexture {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

using WindowHandle = std::unique_ptr<SDL_Window, DestroyWindow>;
using RendererHandle = std::unique_ptr<SDL_Renderer, DestroyRenderer>;
using TextureHandle = std::unique_ptr<SDL_Texture, DestroyTexture>;

// Lets go of what a handle holds without closing it. Once the display's
// connection is broken, closing can wait for an answer that never comes or
// end the process; what SDL holds then goes with the process.
template <class Handle>
void abandon(Handle& handle) {
    (void)handle.release();
}

// SDL with its video, from a start that worked until this goes.
class SdlVideo {
  public:
    SdlVideo() = default;
    ~SdlVideo() { stop(); }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    bool start() {
        started_ = SDL_Init(SDL_INIT_VIDEO) == 0;
        return started_;
    }
    bool started() const { return started_; }
    // After every window, renderer and texture is gone.
    void stop() {
        if (started_) SDL_Quit();
        started_ = false;
    }
    void abandon() { started_ = false; }

  private:
    bool started_ = false;
};

}  // namespace host::window
