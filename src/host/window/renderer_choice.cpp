#include "host/window/renderer_choice.hpp"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace host::window {
namespace {

// Whether a renderer's graphics library draws with the processor (as under
// a virtual X server): then SDL's own software renderer costs less.
bool drawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED))
        return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned int kGlRenderer = 0x1F01;
    const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software", "swrast"})
        if (std::strstr(name, software)) return true;
    return false;
}

// Without a graphics device node, any graphics library can only draw in
// software; asking it costs a tenth of a second for nothing.
bool graphicsDeviceExists() {
    std::error_code error;
    return std::filesystem::exists("/dev/dri", error) ||
           std::filesystem::exists("/dev/nvidiactl", error);
}

}  // namespace

Result<ChosenRenderer> chooseRenderer(WindowHandle& window,
                                      const std::function<WindowHandle()>& makeWindow) {
    ChosenRenderer chosen;
    // A renderer the user names in SDL_RENDER_DRIVER is taken as it is.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool userNamed = named && *named;
    if (userNamed ? std::strcmp(named, "software") != 0 : graphicsDeviceExists()) {
        chosen.renderer.reset(SDL_CreateRenderer(
            window.get(), -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE));
        if (chosen.renderer && !userNamed && drawsInSoftware(chosen.renderer.get())) {
            // The window was made for that library; start again without it.
            chosen.renderer.reset();
            window.reset();
            window = makeWindow();
            if (!window) return failure(SDL_GetError());
        }
    }
    if (!chosen.renderer) {
        // Straight into the X server's shared memory, not through a
        // graphics library that would draw in software too. SDL's Wayland
        // video has no framebuffer of its own: there the software
        // renderer's pixels reach the compositor only through a graphics
        // library's texture, and refusing one leaves no renderer at all.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "x11") == 0)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        chosen.renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
        chosen.scaling = Scaling::processor;
    }
    if (!chosen.renderer) return failure(SDL_GetError());
    return chosen;
}

}  // namespace host::window
