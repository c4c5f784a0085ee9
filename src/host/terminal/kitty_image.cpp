/*
 * Turns the VGA picture into escape sequences that draw it as a real image. Each pixel's palette
 * index becomes three RGB bytes, which are packed by zlib, written as base64 and cut into chunks a
 * terminal accepts. Everything is appended to the caller's string and nothing is written to the
 * terminal here. Drawing and deleting use the same image id, while the query has its own, so its
 * answer can be told apart.
 */
#include "host/terminal/kitty_image.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace host::terminal {
namespace {

// The picture is mostly black, and its stars are single pixels: zlib
// looking for runs only packs it about as well as its full search at the
// fastest level, in less time (see the payload benchmark).
std::string compressRuns(const std::string& data) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return {};
    // With room for the worst case, a single deflate call with Z_FINISH can complete the stream;
    // any other status gives an empty string.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(status == Z_STREAM_END ? z.total_out : 0);
    deflateEnd(&z);
    return out;
}

}  // namespace

std::string base64(std::string_view data) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        // Going through uint8_t matters where char is signed: a byte of 0x80 or more would
        // otherwise set the bits above it.
        const std::uint32_t v = static_cast<std::uint8_t>(data[i]) << 16 |
                                static_cast<std::uint8_t>(data[i + 1]) << 8 |
                                static_cast<std::uint8_t>(data[i + 2]);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += digits[v >> 6 & 63];
        out += digits[v & 63];
    }
    // One byte left over gives two digits and "==", two give three digits and "=".
    if (i < data.size()) {
        std::uint32_t v = static_cast<std::uint8_t>(data[i]) << 16;
        if (i + 1 < data.size()) v |= static_cast<std::uint8_t>(data[i + 1]) << 8;
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < data.size() ? digits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

void appendKittyImage(const pc::Vga& vga, Box box, std::string& out) {
    std::string rgb(static_cast<std::size_t>(pc::kPictureBytes) * 3, '\0');
    std::array<Rgb, 256> colour;
    for (int i = 0; i < 256; ++i)
        colour[static_cast<std::size_t>(i)] =
            paletteColour(vga.palette[static_cast<std::size_t>(i)]);
    for (int p = 0; p < pc::kPictureBytes; ++p) {
        const Rgb c = colour[vga.picture[static_cast<std::size_t>(p)]];
        rgb[static_cast<std::size_t>(3 * p)] = static_cast<char>(c.red);
        rgb[static_cast<std::size_t>(3 * p + 1)] = static_cast<char>(c.green);
        rgb[static_cast<std::size_t>(3 * p + 2)] = static_cast<char>(c.blue);
    }
    const std::string payload = base64(compressRuns(rgb));
    // The terminal counts rows and columns from 1, the box from 0.
    out += "\x1b[" + std::to_string(box.row + 1) + ";" + std::to_string(box.column + 1) + "H";
    constexpr std::size_t kChunk = 4096;
    // A payload of 10000 goes out as 4096, 4096 and 1808 characters, with m=0 on the last. Only
    // the first chunk carries the image's keys. The chunk size must stay a multiple of 4 so that
    // no base64 group is split.
    for (std::size_t at = 0; at < payload.size() || at == 0; at += kChunk) {
        const bool more = at + kChunk < payload.size();
        out += "\x1b_G";
        if (at == 0) {
            // z=-1 puts it under any text written over the picture.
            out += "a=T,f=24,o=z,s=320,v=200,i=" + std::to_string(kImageId) +
                   ",p=1,c=" + std::to_string(box.columns) + ",r=" + std::to_string(box.rows) +
                   ",C=1,q=2,z=-1,";
        }
        out += more ? "m=1;" : "m=0;";
        out.append(payload, at, std::min(kChunk, payload.size() - std::min(at, payload.size())));
        out += "\x1b\\";
        if (payload.empty()) break;
    }
}

void appendKittyDelete(std::string& out) {
    out += "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(kImageId) + "\x1b\\";
}

// One 24-bit pixel is three bytes, hence four base64 digits. There is no q=2 here, since that
// would silence the answer.
std::string kittyGraphicsQuery() {
    return "\x1b_Gi=" + std::to_string(kQueryImageId) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
}

}  // namespace host::terminal
