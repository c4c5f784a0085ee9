/*
 * Decodes the PNG image held in memory to RGBA pixels and hands them to SDL as the window's icon.
 * A failure to decode or to make the surface returns quietly, leaving the window as it was.
 */
#include "host/window/window_icon.hpp"

#include <SDL.h>
#include <png.h>

#include <cstddef>
#include <vector>

namespace host::window {

extern const unsigned char kWindowIconPng[];
extern const std::size_t kWindowIconPngSize;

void setWindowIcon(SDL_Window* window) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, kWindowIconPng, kWindowIconPngSize)) return;
    png.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return;
    }
    const int width = static_cast<int>(png.width), height = static_cast<int>(png.height);
    // The surface borrows the pixels in rgba, so the vector has to outlive it.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace host::window
