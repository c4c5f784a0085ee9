/*
 * Records frames to GIF files in the temporary folder and reads them back with giflib to check
 * pixels, palettes and delays. Frames are first fed to the recorder by hand, then come from the
 * whole program through FrameOutputs attached to a headless loop. In both cases finish has to be
 * called before the file is opened for reading, and its result carries the errors.
 */
#include "host/gif_recorder.hpp"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/starfield.hpp"
#include "host/frame_outputs.hpp"
#include "support/headless_loop.hpp"
#include "pc/dac.hpp"
#include "support/machine.hpp"

namespace {

// Reads a whole GIF into memory and owns the giflib handle. A file that cannot be opened or
// decoded leaves the handle null, so tests assert on it before using anything else.
struct Gif {
    GifFileType* file = nullptr;
    explicit Gif(const std::string& path) {
        int error = 0;
        file = DGifOpenFileName(path.c_str(), &error);
        if (file && DGifSlurp(file) == GIF_ERROR) {
            DGifCloseFile(file, &error);
            // Already closed above; null keeps the destructor from closing it a second time.
            file = nullptr;
        }
    }
    ~Gif() {
        if (file) DGifCloseFile(file, nullptr);
    }
    int delay(int image) const {
        // Zeroed first, so an image without timing data gives a delay of 0.
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(file, image, &control);
        return control.DelayTime;
    }
};

std::string temporaryPath(const char* name) {
    // The process id keeps test processes running side by side from writing to the same file.
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name))
        .string();
}

TEST(GifRecorder, FramesPalettesAndDelays) {
    const std::string path = temporaryPath("frames.gif");
    std::array<std::uint8_t, pc::kPictureBytes> picture{};
    std::array<pc::Rgb6, 256> palette{};
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<std::uint8_t>(i / 4), 0, 63};
    {
        host::GifRecorder recorder(path, 70);
        for (int frame = 0; frame < 3; ++frame) {
            // Marks are added and never erased: 200 at byte 7, then 201 at 1007, then 202 at 2007.
            // The last image must hold all three, while the first must still have 0 at 1007, which
            // shows that a frame is recorded as it was when added.
            picture[static_cast<std::size_t>(frame * 1000 + 7)] =
                static_cast<std::uint8_t>(200 + frame);
            // One changed entry is enough to need a separate palette for the third image; the
            // second still matches the first.
            if (frame == 2) palette[201] = {1, 2, 3};
            recorder.addFrame(picture, palette);
        }
        EXPECT_TRUE(recorder.finish().ok());
    }
    Gif gif(path);
    ASSERT_NE(gif.file, nullptr);
    ASSERT_EQ(gif.file->ImageCount, 3);
    EXPECT_EQ(gif.file->SWidth, 320);
    EXPECT_EQ(gif.file->SHeight, 200);
    ASSERT_NE(gif.file->SColorMap, nullptr);
    EXPECT_EQ(gif.file->SColorMap->Colors[255].Red, pc::dacIntensity(63));
    EXPECT_EQ(gif.file->SColorMap->Colors[255].Blue, 255);
    const SavedImage& last = gif.file->SavedImages[2];
    EXPECT_EQ(last.RasterBits[2007], 202);
    EXPECT_EQ(last.RasterBits[1007], 201);
    EXPECT_EQ(gif.file->SavedImages[0].RasterBits[1007], 0);
    EXPECT_EQ(gif.file->SavedImages[1].ImageDesc.ColorMap, nullptr);  // the screen's palette
    ASSERT_NE(last.ImageDesc.ColorMap, nullptr);                      // its own
    EXPECT_EQ(last.ImageDesc.ColorMap->Colors[201].Green, pc::dacIntensity(2));
    // 70 frames a second in hundredths: 1, 2, 1, adding up to the time shown.
    EXPECT_EQ(gif.delay(0), 1);
    // Frames end at 1.43, 2.86 and 4.29 hundredths, which round to 1, 3 and 4; the differences are
    // the delays 1, 2 and 1.
    EXPECT_EQ(gif.delay(1), 2);
    EXPECT_EQ(gif.delay(2), 1);
    std::filesystem::remove(path);

    host::GifRecorder fifty(path, 50);
    fifty.addFrame(picture, palette);
    fifty.addFrame(picture, palette);
    EXPECT_TRUE(fifty.finish().ok());
    // The recorder is still alive here, so finish itself must have completed the file, without
    // help from the destructor.
    Gif slow(path);
    ASSERT_NE(slow.file, nullptr);
    // At 50 frames a second a frame lasts 2 hundredths, so two add up to 4.
    EXPECT_EQ(slow.delay(0) + slow.delay(1), 4);
    std::filesystem::remove(path);
}

TEST(GifRecorder, ProblemsAreReported) {
    host::GifRecorder nowhere("/nonexistent-dir/x.gif", 70);
    // An unwritable path shows up in finish, not here, so a caller can keep adding frames and look
    // at the result once.
    nowhere.addFrame({}, {});
    const host::Result<void> failed = nowhere.finish();
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("/nonexistent-dir/x.gif"), std::string::npos);
    const std::string path = temporaryPath("none.gif");
    host::GifRecorder idle(path, 70);
    EXPECT_EQ(idle.finish().error(), "no frame was drawn, so no recording was written");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A recording of N frames of the program has exactly N images.
TEST(GifRecorder, RecordsEveryFrameOfTheProgram) {
    const std::string path = temporaryPath("program.gif");
    pc::Pc pc;
    // The answer to the prompt is queued before the program runs.
    testing_support::typeKeys(pc, "1760\r");
    testing_support::HeadlessLoop headless(12);
    host::FrameOutputs outputs;
    outputs.recordTo(path, 70);
    outputs.attachTo(headless.loop);
    pc.attach(headless.loop);
    EXPECT_EQ(runtime::Runtime(pc).run(app::runStarfield), 0);
    const host::Result<void> written = outputs.finish();
    EXPECT_TRUE(written.ok()) << written.error();
    Gif gif(path);
    ASSERT_NE(gif.file, nullptr);
    EXPECT_EQ(gif.file->ImageCount, 12);
    const SavedImage& last = gif.file->SavedImages[11];
    // Counting images alone would accept blank ones; more than 1000 nonzero pixels show that stars
    // were drawn by the last frame.
    EXPECT_GT(std::count_if(last.RasterBits, last.RasterBits + pc::kPictureBytes,
                            [](GifByteType p) { return p != 0; }),
              1000);
    std::filesystem::remove(path);
}

}  // namespace
