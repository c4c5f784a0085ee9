#include "host/terminal/kitty_image.hpp"

#include <algorithm>

#include "host/terminal/deflate.hpp"

namespace host::terminal {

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
    const std::string payload = base64(zlibCompressRuns(rgb));
    out += "\x1b[" + std::to_string(box.row + 1) + ";" + std::to_string(box.column + 1) + "H";
    constexpr std::size_t kChunk = 4096;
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

std::string kittyGraphicsQuery() {
    return "\x1b_Gi=" + std::to_string(kQueryImageId) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
}

}  // namespace host::terminal
