/*
 * Encodes frames through giflib into an animated GIF. The first addFrame opens the file and writes
 * the header, and every frame then adds a control block and an image. giflib hands its bytes to
 * writeOut, which gathers them in pending_ until flushPending writes them to fd_. The first
 * failure stays in error_, closes everything and turns later frames away until finish reports it.
 * Only finish commits the file under its final name.
 */
#include "host/gif_recorder.hpp"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "host/output_file.hpp"
#include "pc/dac.hpp"

namespace host {
namespace {

struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

ColourMap colourMap(const std::array<pc::Rgb6, 256>& palette) {
    std::array<GifColorType, 256> colours{};
    const std::array<pc::Rgb8, 256> shown = pc::dacColours(palette);
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = {shown[i].red, shown[i].green, shown[i].blue};
    // giflib copies the colours, so the local array may go; the result is null when memory runs
    // out, which callers must check.
    return ColourMap(GifMakeMapObject(256, colours.data()));
}

constexpr std::size_t kFlushSize = 1 << 16;

// giflib's own words for the failure, or the system's when a write failed
// underneath it (a full disk, the file-size limit).
std::string reasonFor(const std::string& what, int error, int writeError) {
    // Only these errors can have a system reason behind them; for the rest, or when no errno was
    // kept, giflib's text is used.
    const bool system = error == E_GIF_ERR_WRITE_FAILED || error == E_GIF_ERR_DISK_IS_FULL ||
                        error == E_GIF_ERR_CLOSE_FAILED;
    const std::string why =
        system && writeError != 0 ? std::strerror(writeError) : GifErrorString(error);
    return what + " (" + why + ")";
}

}  // namespace

// A rate of zero or less becomes 70, which also keeps delayOf from dividing by zero.
GifRecorder::GifRecorder(std::string path, int fps)
    : path_(std::move(path)), fps_(fps > 0 ? fps : 70) {}

// An unfinished recording (a run that ended some other way) leaves no file.
GifRecorder::~GifRecorder() {
    // Closing giflib's side can still call writeOut, so the descriptor is closed after it.
    if (gif_) EGifCloseFile(gif_, nullptr);
    closeDescriptor();
}

void GifRecorder::fail(const std::string& what, int error) {
    // The first failure is the one kept, and its reason is built before the close below, which may
    // try to write again.
    if (error_.empty()) error_ = writeFailure(path_, reasonFor(what, error, writeError_)).message;
    if (gif_) EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    closeDescriptor();
    file_.reset();
}

// giflib takes a count other than `length` as a failed write, so 0 reports one. UserData is the
// recorder given to EGifOpen.
int GifRecorder::writeOut(GifFileType* gif, const unsigned char* bytes, int length) {
    auto* self = static_cast<GifRecorder*>(gif->UserData);
    if (self->writeError_ != 0 || length < 0) return 0;
    self->pending_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    if (self->pending_.size() >= kFlushSize && !self->flushPending()) return 0;
    return length;
}

bool GifRecorder::flushPending() {
    std::size_t done = 0;
    // A write may take only part: of 65536 bytes, 40000 may go first and the other 25536 on the
    // next turn. EINTR just tries again, and a write of nothing counts as EIO so that the loop
    // ends.
    while (done < pending_.size() && writeError_ == 0) {
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            writeError_ = errno;
        else if (n == 0)
            writeError_ = EIO;
    }
    pending_.clear();
    return writeError_ == 0;
}

void GifRecorder::closeDescriptor() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
}

int GifRecorder::delayOf(long frame) const {
    // Rounds the time each frame starts, not its length, so errors never add up. At 70 fps the
    // starts are 0, 1, 3, 4, 6, 7, 9, 10, giving delays of 1, 2, 1, 2, 1, 2, 1: seven frames in
    // exactly 10 hundredths.
    const auto at = [this](long n) { return std::lround(100.0 * static_cast<double>(n) / fps_); };
    return static_cast<int>(at(frame + 1) - at(frame));
}

void GifRecorder::addFrame(const std::array<std::uint8_t, pc::kPictureBytes>& picture,
                           const std::array<pc::Rgb6, 256>& palette) {
    if (!error_.empty()) return;
    // Opening waits for the first frame, so a run that draws none leaves no file.
    if (frames_ == 0) {
        Result<OutputFile> opened = OutputFile::open(path_);
        if (!opened) {
            error_ = opened.error();
            return;
        }
        file_ = std::make_unique<OutputFile>(std::move(opened).value());
        // The recorder owns the descriptor from here and checks its close itself; file_ stays for
        // the commit.
        fd_ = file_->takeDescriptor();
        int error = 0;
        gif_ = EGifOpen(this, &GifRecorder::writeOut, &error);
        if (!gif_) return fail("cannot create it", error);
        // Must precede the screen description, which writes the version; the extensions below need
        // GIF89a.
        EGifSetGifVersion(gif_, true);
        screenPalette_ = palette;
        const ColourMap map = colourMap(palette);
        if (!map) return fail("out of memory", E_GIF_ERR_NOT_ENOUGH_MEM);
        if (EGifPutScreenDesc(gif_, pc::kPictureWidth, pc::kPictureHeight, 8, 0, map.get()) ==
            GIF_ERROR)
            return fail("cannot write the screen", gif_->Error);
        // Loop for ever, as shared animations do.
        static const GifByteType application[] = "NETSCAPE2.0";
        // Sub-block 1, then a 16-bit loop count, low byte first, where 0 means without end.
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
    // Compared with the first frame's palette, not the previous one's; a null `local` makes the
    // image use the shared map.
    if (palette != screenPalette_) {
        local = colourMap(palette);
        if (!local) return fail("out of memory", E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    if (EGifPutImageDesc(gif_, 0, 0, pc::kPictureWidth, pc::kPictureHeight, false, local.get()) ==
        GIF_ERROR)
        return fail("cannot write a frame", gif_->Error);
    // EGifPutLine wants a row it may change, so each is copied out of the const picture.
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
        // Cleared before fail can run, which would otherwise close it a second time.
        gif_ = nullptr;
        if (result == GIF_ERROR) {
            fail("cannot finish it", error);
        } else if (!flushPending()) {
            fail("cannot finish it", E_GIF_ERR_WRITE_FAILED);
        } else if (const int fd = std::exchange(fd_, -1); ::close(fd) != 0) {
            // fd_ was already given up by the exchange, so a failed close is not repeated.
            writeError_ = errno;
            fail("cannot finish it", E_GIF_ERR_CLOSE_FAILED);
        } else if (const Result<void> committed = file_->commit(); !committed) {
            error_ = committed.error();
        }
        // Without a commit this drops the temporary file.
        file_.reset();
    } else if (frames_ == 0 && error_.empty()) {
        return failure("no frame was drawn, so no recording was written");
    }
    if (!error_.empty()) return failure(error_);
    return {};
}

}  // namespace host
