/*
 * Turns pixels in memory into PNG files by two routes through libpng. The indexed picture goes
 * through the low-level API, whose failures jump back by longjmp, while RGB and RGBA pixels share
 * one path through the simplified png_image API, which returns its failures. Both open an
 * OutputFile, write through a FILE made from its descriptor, and finish in complete(), which
 * closes before it commits. An earlier return closes the FILE and leaves the OutputFile
 * uncommitted.
 */
#include "host/png_writer.hpp"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/output_file.hpp"
#include "pc/dac.hpp"

namespace host {
namespace {

// What went wrong inside libpng, for our one message: its own error
// handler would print a line of its own and leave ours without a reason.
struct PngProblem {
    std::FILE* file = nullptr;
    std::string reason;
};

// libpng requires that an error handler not return, so this jumps to the setjmp in
// writeIndexedPng. A reason already set is kept: writeBytes stores the system's text first, which
// says more than its "write error".
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* problem = static_cast<PngProblem*>(png_get_error_ptr(png));
    if (problem->reason.empty()) problem->reason = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* problem = static_cast<PngProblem*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, problem->file) != length) {
        problem->reason = std::strerror(errno);
        png_error(png, "write error");
    }
}

// Empty because complete() flushes. It is still passed, since libpng's default flush would take
// the io pointer for a FILE, and here that is a PngProblem.
void flushBytes(png_structp) {}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The descriptor of `out` as a FILE; nothing when even that fails.
File fileFor(OutputFile& out) {
    const int fd = out.takeDescriptor();
    File file(::fdopen(fd, "wb"), &std::fclose);
    // A failed fdopen leaves the descriptor open, and takeDescriptor has already made it ours to
    // close.
    if (!file) ::close(fd);
    return file;
}

// Closes the FILE and gives the file its name, when everything before went well.
Result<void> complete(File file, OutputFile& out) {
    const bool flushed = std::fflush(file.get()) == 0 && !std::ferror(file.get());
    // Saved before fclose, which may overwrite errno.
    const int flushError = errno;
    // release() keeps the unique_ptr from closing the FILE a second time.
    const bool closed = std::fclose(file.release()) == 0;
    if (!flushed) return writeFailure(out.path(), std::strerror(flushError));
    if (!closed) return writeFailure(out.path(), std::strerror(errno));
    return out.commit();
}

}  // namespace

Result<void> writeIndexedPng(const std::string& path,
                             const std::array<std::uint8_t, pc::kPictureBytes>& picture,
                             const std::array<pc::Rgb6, 256>& palette) {
    Result<OutputFile> opened = OutputFile::open(path);
    if (!opened) return failure(opened.error());
    OutputFile& out = *opened;
    File file = fileFor(out);
    if (!file) return writeFailure(path, std::strerror(errno));

    PngProblem problem{file.get(), {}};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, &onPngError, &onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return writeFailure(path, "out of memory");
    }
    // Returns 0 when first called and nonzero when onPngError jumps here, so it must come before
    // the libpng calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return writeFailure(path, problem.reason);
    }
    png_set_write_fn(png, &problem, &writeBytes, &flushBytes);
    png_set_IHDR(png, info, pc::kPictureWidth, pc::kPictureHeight, 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 256> colours{};
    const std::array<pc::Rgb8, 256> shown = pc::dacColours(palette);
    for (std::size_t i = 0; i < 256; ++i)
        colours[i] = {shown[i].red, shown[i].green, shown[i].blue};
    png_set_PLTE(png, info, colours.data(), 256);
    png_write_info(png, info);
    // Each row is one byte a pixel, an index into the palette: with a width of 320, row 2 starts
    // at byte 640.
    for (int y = 0; y < pc::kPictureHeight; ++y)
        png_write_row(png, const_cast<png_bytep>(picture.data() + y * pc::kPictureWidth));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return complete(std::move(file), out);
}

namespace {

Result<void> writeDirectPng(const std::string& path, int width, int height,
                            const std::vector<std::uint8_t>& pixels, png_uint_32 format,
                            int channels) {
    // Widened to size_t before multiplying, so a large image does not overflow int. A 2x2 RGBA
    // image needs exactly 2 * 2 * 4 = 16 bytes.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * height * channels)
        return writeFailure(path, "the image has no pixels");
    Result<OutputFile> opened = OutputFile::open(path);
    if (!opened) return failure(opened.error());
    OutputFile& out = *opened;
    File file = fileFor(out);
    if (!file) return writeFailure(path, std::strerror(errno));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    // The positive row stride means rows run from the top; 0 asks for no conversion to 8 bits.
    if (!png_image_write_to_stdio(&image, file.get(), 0, pixels.data(), width * channels,
                                  nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        return writeFailure(path, why);
    }
    return complete(std::move(file), out);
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
