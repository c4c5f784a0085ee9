/*
 * Builds a PNG in a string: the signature, then chunks for the header, the palette, the compressed
 * rows and the end, in the order the format demands. indexedPngBytes gathers the data and
 * appendChunk frames it with length, type and checksum. Pixels stay palette indices, so the
 * colours are found only in the palette chunk.
 */
#include "host/web/png_bytes.hpp"

#include <string_view>

#include "pc/dac.hpp"
#include "host/web/zlib_runs.hpp"

namespace host::web {
namespace {

// Takes a byte at a time through a table built on the first call; the register starts as all ones
// and is inverted at the end, as PNG requires.
std::uint32_t crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes) c = table[(c ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift & 0xFF));
}

// The length counts the data alone, but the checksum covers type and data, hence the joined
// string.
void appendChunk(std::string& out, std::string_view type, std::string_view data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed += data;
    out += typed;
    appendBigEndian(out, crc32(typed));
}

}  // namespace

std::string indexedPngBytes(const std::array<std::uint8_t, pc::kPictureBytes>& picture,
                            const std::array<pc::Rgb6, 256>& palette) {
    std::string out("\x89PNG\r\n\x1a\n", 8);

    std::string header;
    appendBigEndian(header, pc::kPictureWidth);
    appendBigEndian(header, pc::kPictureHeight);
    // The explicit length keeps the zero bytes, where a plain C string would end.
    header += std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits, indexed, no interlace
    appendChunk(out, "IHDR", header);

    std::string colours;
    for (const pc::Rgb8& c : pc::dacColours(palette)) {
        colours.push_back(static_cast<char>(c.red));
        colours.push_back(static_cast<char>(c.green));
        colours.push_back(static_cast<char>(c.blue));
    }
    appendChunk(out, "PLTE", colours);

    // Each row unfiltered: the sky is black, so runs compress it well enough.
    std::string rows;
    rows.reserve(pc::kPictureBytes + pc::kPictureHeight);
    for (int y = 0; y < pc::kPictureHeight; ++y) {
        // Filter type 0 leads the row, so 320 pixels take 321 bytes.
        rows.push_back('\0');
        rows.append(reinterpret_cast<const char*>(picture.data()) + y * pc::kPictureWidth,
                    pc::kPictureWidth);
    }
    appendChunk(out, "IDAT", zlibCompressRuns(rows));
    appendChunk(out, "IEND", {});
    return out;
}

}  // namespace host::web
