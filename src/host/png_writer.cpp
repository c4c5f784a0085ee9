#include "host/png_writer.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace host {

Result<void> writeIndexedPng(const std::string& path,
                             const std::array<std::uint8_t, pc::kPictureBytes>& picture,
                             const std::array<pc::Rgb6, 256>& palette) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         &std::fclose);
    if (!file) return failure("cannot write " + path + ": " + std::strerror(errno));

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return failure("out of memory writing " + path);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return failure("cannot write " + path);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, pc::kPictureWidth, pc::kPictureHeight, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 256> colours{};
    for (std::size_t i = 0; i < 256; ++i)
        colours[i] = {scaleComponent(palette[i].red), scaleComponent(palette[i].green),
                      scaleComponent(palette[i].blue)};
    png_set_PLTE(png, info, colours.data(), 256);
    png_write_info(png, info);
    for (int y = 0; y < pc::kPictureHeight; ++y)
        png_write_row(png, const_cast<png_bytep>(picture.data() + y * pc::kPictureWidth));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
        return failure("cannot write " + path + ": " + std::strerror(errno));
    return {};
}

}  // namespace host

namespace host {

namespace {

Result<void> writeDirectPng(const std::string& path, int width, int height,
                            const std::vector<std::uint8_t>& pixels, png_uint_32 format,
                            int channels) {
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * height * channels)
        return failure("cannot write " + path + ": the image has no pixels");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), width * channels,
                                 nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        return failure("cannot write " + path + ": " + why);
    }
    return {};
}

}  // namespace

Result<void> writeRgbPng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& rgb) {
    return writeDirectPng(path, width, height, rgb, PNG_FORMAT_RGB, 3);
}

Result<void> writeRgbaPng(const std::string& path, int width, int height,
                          const std::vector<std::uint8_t>& rgba) {
    return writeDirectPng(path, width, height, rgba, PNG_FORMAT_RGBA, 4);
}

}  // namespace host
