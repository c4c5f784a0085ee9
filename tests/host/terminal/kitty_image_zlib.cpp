// The picture through kitty's graphics protocol, read back with zlib.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "host/terminal/kitty_image.hpp"
#include "pc/video_bios.hpp"

namespace {

using namespace host::terminal;

// Checks base64() and the escape sequences appendKittyImage() writes for a frame by undoing them.
// The picture test joins the payload of all chunks, runs it through unbase64() and inflateAll(),
// and compares the RGB bytes with each pixel's palette colour.
std::string inflateAll(const std::string& compressed, std::size_t size) {
    std::string out(size, '\0');
    uLongf length = size;
    const int status =
        uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                   reinterpret_cast<const Bytef*>(compressed.data()), compressed.size());
    EXPECT_EQ(status, Z_OK);
    out.resize(length);
    return out;
}

// Collects six bits per character and writes a byte once eight are there. Padding is skipped and
// left-over bits are dropped: TQ== gives 19 and 16, twelve bits, of which the first eight are 77,
// M.
std::string unbase64(const std::string& text) {
    std::string out;
    int bits = 0, value = 0;
    for (const char c : text) {
        int d = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        if (d < 0) continue;
        value = value << 6 | d;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>(value >> bits & 0xFF));
        }
    }
    return out;
}

TEST(KittyImage, Base64) {
    EXPECT_EQ(base64(""), "");
    EXPECT_EQ(base64("Man"), "TWFu");
    EXPECT_EQ(base64("Ma"), "TWE=");
    EXPECT_EQ(base64("M"), "TQ==");
}

TEST(KittyImage, TheFramesPayloadIsTheExactPicture) {
    pc::Vga vga;
    pc::biosSetMode(vga, pc::kBiosGraphics320);
    // The fixed seed draws the same picture in each run. Scattered pixels compress badly, which
    // helps the payload fill more than one chunk, as checked below.
    std::mt19937 random(3);
    for (int i = 0; i < 2000; ++i)
        vga.picture[random() % pc::kPictureBytes] = static_cast<std::uint8_t>(random());
    std::string out;
    appendKittyImage(vga, Box{2, 5, 40, 15}, out);

    ASSERT_EQ(out.rfind("\x1b[3;6H\x1b_G", 0), 0u);  // at the box's corner
    // The search starts at the graphics introducer because the cursor move before it has a
    // semicolon of its own.
    const std::size_t keysEnd = out.find(';', out.find("\x1b_G"));
    const std::string keys = out.substr(0, keysEnd);
    for (const char* key : {"a=T", "f=24", "o=z", "s=320", "v=200", "c=40", "r=15", "q=2", "C=1"})
        EXPECT_NE(keys.find(key), std::string::npos) << key;
    EXPECT_NE(keys.find("i=" + std::to_string(kImageId)), std::string::npos);

    // Chunks of at most 4096 characters, the last one with m=0.
    std::string payload;
    std::size_t at = 0;
    int chunks = 0;
    bool last = false;
    while ((at = out.find("\x1b_G", at)) != std::string::npos) {
        const std::size_t semicolon = out.find(';', at);
        const std::size_t end = out.find("\x1b\\", semicolon);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - semicolon - 1, 4096u);
        // Tested before last is updated, so it fails only when a chunk follows one marked m=0.
        EXPECT_FALSE(last) << "data after the last chunk";
        last = out.substr(at, semicolon - at).find("m=0") != std::string::npos;
        payload += out.substr(semicolon + 1, end - semicolon - 1);
        at = end;
        ++chunks;
    }
    EXPECT_TRUE(last);
    EXPECT_GT(chunks, 1);
    // The chunks are pieces of one compressed stream, so they are joined first. The spare byte
    // lets a picture one byte too long show up in the size check.
    const std::string rgb = inflateAll(unbase64(payload), pc::kPictureBytes * 3 + 1);
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(pc::kPictureBytes) * 3);
    for (int p = 0; p < pc::kPictureBytes; ++p) {
        const pc::Rgb6 e = vga.palette[vga.picture[static_cast<std::size_t>(p)]];
        const auto byte = [&](int k) {
            return static_cast<int>(
                static_cast<unsigned char>(rgb[static_cast<std::size_t>(3 * p + k)]));
        };
        // Scales 0 to 63 up to 0 to 255 with rounding: 63 gives 255, and 32 gives 8191 / 63 = 130.
        ASSERT_EQ(byte(0), (e.red * 255 + 31) / 63) << p;
        ASSERT_EQ(byte(1), (e.green * 255 + 31) / 63) << p;
        ASSERT_EQ(byte(2), (e.blue * 255 + 31) / 63) << p;
    }
}

}  // namespace
