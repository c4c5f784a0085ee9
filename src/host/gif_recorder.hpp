#pragma once
// --record: the animation as an animated GIF, frame by frame.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "host/result.hpp"
#include "pc/vga.hpp"

struct GifFileType;

namespace host {

class OutputFile;

// Records the animation as an animated GIF that loops: one 320x200 image
// per frame in the palette the program has set, each shown for its share
// of the frame rate.
class GifRecorder {
  public:
    GifRecorder(std::string path, int fps);
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    void addFrame(const std::array<std::uint8_t, pc::kPictureBytes>& picture,
                  const std::array<pc::Rgb6, 256>& palette);

    // Completes the file, or says what kept it from being written.
    Result<void> finish();

  private:
    void fail(const std::string& what, int error);
    // The delay of a frame in hundredths of a second, chosen so that the
    // delays add up to the true running time at any frame rate.
    int delayOf(long frame) const;

    // giflib's writes, gathered and written to fd_ here, so that a failure
    // keeps the system's reason (a write cut short at the file-size limit
    // sets none; the next one says EFBIG).
    static int writeOut(GifFileType* gif, const unsigned char* bytes, int length);
    bool flushPending();
    void closeDescriptor();

    std::string path_;
    int fps_;
    std::unique_ptr<OutputFile> file_;
    int fd_ = -1;
    std::string pending_;
    int writeError_ = 0;
    GifFileType* gif_ = nullptr;
    long frames_ = 0;
    std::string error_;
    std::array<pc::Rgb6, 256> screenPalette_{};
};

}  // namespace host
