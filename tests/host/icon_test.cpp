#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace {

// The icons the build drew: square, opaque inside the rounded corners, and
// showing stars on black at every size (a reduction that loses the trails, or
// a program that drew nothing, leaves an empty square).
TEST(Icons, EverySizeShowsStarsInARoundedSquare) {
    for (const int n : {STARFIELD_ICON_SIZES}) {
        SCOPED_TRACE(n);
        const std::string path = std::string(STARFIELD_ICON_DIR) + "/hicolor/" + std::to_string(n) +
                                 "x" + std::to_string(n) + "/apps/starfield.png";
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
        EXPECT_EQ(image.width, static_cast<png_uint_32>(n));
        EXPECT_EQ(image.height, static_cast<png_uint_32>(n));
        EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_ALPHA);
        image.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));

        const auto alpha = [&](int x, int y) { return rgba[(y * n + x) * 4 + 3]; };
        EXPECT_LT(alpha(0, 0), 128);
        EXPECT_LT(alpha(n - 1, n - 1), 128);
        EXPECT_EQ(alpha(n / 2, 0), 255);
        EXPECT_EQ(alpha(n / 2, n / 2), 255);

        int bright = 0, dark = 0;
        for (int i = 0; i < n * n; ++i) {
            const std::uint8_t grey = rgba[i * 4];
            EXPECT_TRUE(grey == rgba[i * 4 + 1] && grey == rgba[i * 4 + 2]) << "pixel " << i;
            bright += grey >= 128;
            dark += grey < 64;
        }
        EXPECT_GE(bright, n * n / 200 + 1);
        EXPECT_GE(dark, n * n / 2);
    }
}

}  // namespace
