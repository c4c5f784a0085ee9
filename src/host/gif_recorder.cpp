#include "host/gif_recorder.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "host/png_writer.hpp"

namespace host {
namespace {

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

ColourMap colourMap(const std::array<pc::Rgb6, 256>& palette) {
    std::array<GifColorType, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = {scaleComponent(palette[i].red), scaleComponent(palette[i].green),
                      scaleComponent(palette[i].blue)};
    return ColourMap(GifMakeMapObject(256, colours.data()));
}

}  // namespace

GifRecorder::GifRecorder(std::string path, int fps)
    : path_(std::move(path)), fps_(fps > 0 ? fps : 70) {}

GifRecorder::~GifRecorder() {
    if (gif_) EGifCloseFile(gif_, nullptr);
}

void GifRecorder::fail(const std::string& what, int error) {
    if (error_.empty())
        error_ = "cannot write " + path_ + ": " + what + " (" + GifErrorString(error) + ")";
    if (gif_) EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
}

int GifRecorder::delayOf(long frame) const {
    const auto at = [this](long n) { return std::lround(100.0 * static_cast<double>(n) / fps_); };
    return static_cast<int>(at(frame + 1) - at(frame));
}

void GifRecorder::addFrame(const std::array<std::uint8_t, pc::kPictureBytes>& picture,
                           const std::array<pc::Rgb6, 256>& palette) {
    if (!error_.empty()) return;
    if (frames_ == 0) {
        int error = 0;
        gif_ = EGifOpenFileName(path_.c_str(), false, &error);
        if (!gif_) return fail("cannot create it", error);
        EGifSetGifVersion(gif_, true);
        screenPalette_ = palette;
        const ColourMap map = colourMap(palette);
        if (!map) return fail("out of memory", E_GIF_ERR_NOT_ENOUGH_MEM);
        if (EGifPutScreenDesc(gif_, pc::kPictureWidth, pc::kPictureHeight, 8, 0, map.get()) ==
            GIF_ERROR)
            return fail("cannot write the screen", gif_->Error);
        // Loop for ever, as shared animations do.
        static const GifByteType application[] = "NETSCAPE2.0";
        static const GifByteType loop[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, 11, application) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, 3, loop) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif_) == GIF_ERROR)
            return fail("cannot write the loop", gif_->Error);
    }

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayOf(frames_);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR)
        return fail("cannot write a frame", gif_->Error);

    // A frame whose palette differs from the first one brings its own.
    ColourMap local;
    if (palette != screenPalette_) {
        local = colourMap(palette);
        if (!local) return fail("out of memory", E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    if (EGifPutImageDesc(gif_, 0, 0, pc::kPictureWidth, pc::kPictureHeight, false, local.get()) ==
        GIF_ERROR)
        return fail("cannot write a frame", gif_->Error);
    std::array<GifPixelType, pc::kPictureWidth> row{};
    for (int y = 0; y < pc::kPictureHeight; ++y) {
        std::copy_n(picture.begin() + y * pc::kPictureWidth, pc::kPictureWidth, row.begin());
        if (EGifPutLine(gif_, row.data(), pc::kPictureWidth) == GIF_ERROR)
            return fail("cannot write a frame", gif_->Error);
    }
    ++frames_;
}

Result<void> GifRecorder::finish() {
    if (gif_) {
        int error = 0;
        const int result = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        if (result == GIF_ERROR && error_.empty())
            error_ = "cannot write " + path_ + " (" + GifErrorString(error) + ")";
    } else if (frames_ == 0 && error_.empty()) {
        return failure("no frame was drawn, so no recording was written");
    }
    if (!error_.empty()) return failure(error_);
    return {};
}

}  // namespace host
