/*
 * Writes pictures with the host's PNG writers, reads them back through libpng's simplified
 * interface and compares size, format and pixels with what went in. The indexed case also checks
 * how six-bit palette levels widen to eight bits; the direct-colour case runs one set of steps for
 * RGB and RGBA through a function pointer. Both also try a folder that does not exist, where the
 * writer must report failure.
 */
#include "host/png_writer.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "support/indexed_png.hpp"
#include "pc/dac.hpp"

namespace {

TEST(PngWriter, IndexedPictureWithScaledPalette) {
    std::array<std::uint8_t, pc::kPictureBytes> picture{};
    // 7 is odd, so its multiples modulo 256 pass through all 256 palette indices before they
    // repeat, and the picture uses every one.
    for (int i = 0; i < pc::kPictureBytes; ++i) picture[i] = static_cast<std::uint8_t>(i * 7);
    std::array<pc::Rgb6, 256> palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>(63 - (i & 63)),
                      21};
    const auto path = (std::filesystem::temp_directory_path() / "starfield-png-test.png").string();
    ASSERT_TRUE(host::writeIndexedPng(path, picture, palette).ok());

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    const auto read = support::finishIndexedRead(image);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 320u);
    EXPECT_EQ(read->height, 200u);
    EXPECT_EQ(read->colourCount, 256u);
    EXPECT_TRUE(std::equal(read->indices.begin(), read->indices.end(), picture.begin()));
    const std::vector<std::uint8_t>& colours = read->rgb;
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(colours[i * 3], pc::dacIntensity(palette[i].red));
        EXPECT_EQ(colours[i * 3 + 2], 85);  // round(21 * 255 / 63)
    }
    // The red levels above are compared with dacIntensity itself, so three of its values are
    // pinned here as plain numbers.
    EXPECT_EQ(pc::dacIntensity(63), 255);
    EXPECT_EQ(pc::dacIntensity(1), 4);     // 4.05
    EXPECT_EQ(pc::dacIntensity(32), 130);  // 129.52
    std::filesystem::remove(path);

    EXPECT_FALSE(host::writeIndexedPng("/nonexistent-dir/x.png", picture, palette).ok());
}

TEST(PngWriter, DirectColourImages) {
    struct Case {
        png_uint_32 format;
        std::size_t channels;
        host::Result<void> (*write)(const std::string&, int, int, const std::vector<std::uint8_t>&);
    };
    for (const Case& c : {Case{PNG_FORMAT_RGB, 3, &host::writeRgbPng},
                          Case{PNG_FORMAT_RGBA, 4, &host::writeRgbaPng}}) {
        SCOPED_TRACE(c.channels);
        const auto path = (std::filesystem::temp_directory_path() /
                           ("starfield-direct-" + std::to_string(::getpid()) + ".png"))
                              .string();
        // 45 bytes for RGB, 60 for RGBA. Steps of 5 modulo 256 give no value twice in so few
        // bytes, so swapped channels or rows would show.
        std::vector<std::uint8_t> pixels(5 * 3 * c.channels);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 5);
        ASSERT_TRUE(c.write(path, 5, 3, pixels).ok());
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
        EXPECT_EQ(image.width, 5u);
        EXPECT_EQ(image.height, 3u);
        // The format stays as libpng reports it from the file, so the read below converts nothing
        // and the bytes can be compared directly.
        EXPECT_EQ(image.format, c.format);
        std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
        EXPECT_EQ(back, pixels);
        std::filesystem::remove(path);
        EXPECT_FALSE(c.write("/nonexistent-dir/x.png", 5, 3, pixels).ok());
        // 44 or 59 bytes no longer make 5 x 3 pixels; the path was writable a moment ago, so the
        // failure must come from the size.
        pixels.pop_back();
        EXPECT_FALSE(c.write(path, 5, 3, pixels).ok());
    }
}

}  // namespace
