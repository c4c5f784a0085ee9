/*
 * Encodes 320x200 pictures with 256 colours through indexedPngBytes and reads them back with
 * libpng, so a separate decoder judges the encoder. Both tests go through expectDecodesTo, which
 * compares size, pixel indices and palette; the all-black picture also has a limit on its encoded
 * size.
 */
#include "host/web/png_bytes.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "pc/dac.hpp"
#include "support/indexed_png.hpp"

namespace {

// Decodes with the system's PNG library, which checks every chunk's CRC and
// the zlib stream's checksum.
void expectDecodesTo(const std::string& bytes,
                     const std::array<std::uint8_t, pc::kPictureBytes>& picture,
                     const std::array<pc::Rgb6, 256>& palette) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        << image.message;
    const auto read = support::finishIndexedRead(image);
    ASSERT_TRUE(read) << image.message;
    EXPECT_EQ(read->width, 320u);
    EXPECT_EQ(read->height, 200u);
    EXPECT_EQ(read->colourCount, 256u);
    EXPECT_TRUE(std::equal(read->indices.begin(), read->indices.end(), picture.begin()));
    const std::vector<std::uint8_t>& colours = read->rgb;
    // Palette entries hold DAC levels from 0 to 63, so each is widened by dacIntensity before it
    // is compared with the PNG's 8-bit colour.
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(colours[i * 3], pc::dacIntensity(palette[i].red)) << i;
        EXPECT_EQ(colours[i * 3 + 1], pc::dacIntensity(palette[i].green)) << i;
        EXPECT_EQ(colours[i * 3 + 2], pc::dacIntensity(palette[i].blue)) << i;
    }
}

TEST(PngBytes, AStarFieldAndItsRampDecodeAsTheyWere) {
    // A black sky with scattered stars of every grey, long runs and single
    // pixels side by side, and a row of noise.
    std::array<std::uint8_t, pc::kPictureBytes> picture{};
    std::uint32_t state = 12345;
    for (int i = 0; i < pc::kPictureBytes; ++i) {
        // The fixed seed gives the same sky on every run. A pixel is set only when the top four
        // bits are zero, about one in 16.
        state = state * 1103515245u + 12345u;
        if (state >> 28 == 0) picture[i] = static_cast<std::uint8_t>(state >> 16);
    }
    for (int x = 0; x < pc::kPictureWidth; ++x) picture[100 * 320 + x] = static_cast<std::uint8_t>(x * 37);
    std::array<pc::Rgb6, 256> palette{};
    // Blue falls while red and green rise, from {0, 0, 63} to {63, 63, 0}, so swapping red and
    // blue would show.
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i / 4);
        palette[i] = {v, v, static_cast<std::uint8_t>(63 - v)};
    }
    expectDecodesTo(host::web::indexedPngBytes(picture, palette), picture, palette);
}

TEST(PngBytes, AnAllBlackPictureIsSmall) {
    const std::array<std::uint8_t, pc::kPictureBytes> picture{};
    const std::array<pc::Rgb6, 256> palette{};
    const std::string bytes = host::web::indexedPngBytes(picture, palette);
    expectDecodesTo(bytes, picture, palette);
    // The indices alone are 64000 bytes before compression.
    EXPECT_LT(bytes.size(), 4000u);
}

}  // namespace
