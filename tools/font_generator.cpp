// Build-time tool: turns a PCF bitmap font (gzip-compressed or not) into the
// C++ table of the 256 glyphs of the display's character set, 8x16 each.
// The font itself never enters the source tree; the build reads it from the
// system's font package.
//
//   starfield_font_generator FONT.pcf.gz OUTPUT.cpp

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/cp437.hpp"

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

using Glyph = std::array<std::uint8_t, kCellHeight>;

std::vector<std::uint8_t> readCompressed(const char* path) {
    gzFile file = gzopen(path, "rb");
    if (!file) throw std::runtime_error(std::string("cannot open ") + path);
    std::vector<std::uint8_t> data;
    std::uint8_t buffer[65536];
    int n = 0;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    const bool failed = n < 0;
    gzclose(file);
    if (failed) throw std::runtime_error(std::string("cannot read ") + path);
    return data;
}

// A reader over one table of the file; every table states its own byte order.
class Table {
  public:
    Table(const std::vector<std::uint8_t>& data, std::uint32_t offset) : data_(data), at_(offset) {
        format_ = u32(false);
    }
    std::uint32_t format() const { return format_; }
    bool bigEndian() const { return (format_ & 4) != 0; }

    std::uint32_t u32() { return u32(bigEndian()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int16_t i16() {
        need(2);
        const std::uint8_t a = data_[at_], b = data_[at_ + 1];
        at_ += 2;
        return static_cast<std::int16_t>(bigEndian() ? (a << 8 | b) : (b << 8 | a));
    }
    std::uint8_t u8() {
        need(1);
        return data_[at_++];
    }
    void skip(std::size_t n) {
        need(n);
        at_ += n;
    }
    std::size_t position() const { return at_; }

  private:
    void need(std::size_t n) const {
        if (at_ + n > data_.size()) throw std::runtime_error("truncated font file");
    }
    std::uint32_t u32(bool big) {
        need(4);
        const std::uint8_t* p = &data_[at_];
        at_ += 4;
        return big ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                      std::uint32_t{p[2]} << 8 | p[3])
                   : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                      std::uint32_t{p[1]} << 8 | p[0]);
    }
    const std::vector<std::uint8_t>& data_;
    std::size_t at_;
    std::uint32_t format_ = 0;
};

struct Metrics {
    int left = 0, right = 0, width = 0, ascent = 0, descent = 0;
};

class PcfFont {
  public:
    explicit PcfFont(std::vector<std::uint8_t> data) : data_(std::move(data)) {
        if (data_.size() < 8 || data_[0] != 1 || data_[1] != 'f' || data_[2] != 'c' ||
            data_[3] != 'p')
            throw std::runtime_error("not a PCF font");
        Table header(data_, 4);  // the table count, read as if it were a format
        const std::uint32_t count = header.format();
        std::size_t at = 8;
        for (std::uint32_t i = 0; i < count; ++i, at += 16) {
            if (at + 16 > data_.size()) throw std::runtime_error("truncated font file");
            auto le = [&](std::size_t o) {
                return std::uint32_t{data_[o]} | std::uint32_t{data_[o + 1]} << 8 |
                       std::uint32_t{data_[o + 2]} << 16 | std::uint32_t{data_[o + 3]} << 24;
            };
            tables_.push_back({le(at), le(at + 12)});
        }
        readAccelerators();
        readMetrics();
        readBitmaps();
        readEncodings();
    }

    int ascent() const { return ascent_; }
    int descent() const { return descent_; }

    std::optional<int> glyphIndex(char32_t c) const {
        const int byte1 = static_cast<int>(c >> 8), byte2 = static_cast<int>(c & 0xFF);
        if (byte1 < minByte1_ || byte1 > maxByte1_ || byte2 < minByte2_ || byte2 > maxByte2_)
            return {};
        const std::size_t i = static_cast<std::size_t>(
            (byte1 - minByte1_) * (maxByte2_ - minByte2_ + 1) + (byte2 - minByte2_));
        if (i >= encoding_.size() || encoding_[i] == 0xFFFF || encoding_[i] >= metrics_.size())
            return {};
        return encoding_[i];
    }
    const Metrics& metrics(int glyph) const { return metrics_.at(static_cast<std::size_t>(glyph)); }

    // Pixel (x, y) of a glyph's own bitmap, x from its left bearing.
    bool pixel(int glyph, int x, int y) const {
        const Metrics& m = metrics(glyph);
        const int widthBits = m.right - m.left;
        const int rowBytes = (widthBits + 7) / 8;
        const int paddedRow = (rowBytes + padding_ - 1) / padding_ * padding_;
        const std::size_t at = bitmapStart_ + offsets_.at(static_cast<std::size_t>(glyph)) +
                               static_cast<std::size_t>(y * paddedRow) +
                               static_cast<std::size_t>(byteIndex(x / 8));
        if (at >= data_.size()) throw std::runtime_error("glyph outside the font file");
        const std::uint8_t byte = data_[at];
        return msbFirst_ ? (byte >> (7 - x % 8)) & 1 : (byte >> (x % 8)) & 1;
    }

  private:
    struct Entry {
        std::uint32_t type, offset;
    };
    static constexpr std::uint32_t kAccelerators = 2, kMetrics = 4, kBitmaps = 8, kEncodings = 32,
                                   kBdfAccelerators = 256;

    std::optional<std::uint32_t> find(std::uint32_t type) const {
        for (const Entry& e : tables_)
            if (e.type == type) return e.offset;
        return {};
    }
    std::uint32_t require(std::uint32_t type) const {
        if (auto at = find(type)) return *at;
        throw std::runtime_error("the font lacks a table it needs");
    }

    void readAccelerators() {
        auto at = find(kBdfAccelerators);
        if (!at) at = require(kAccelerators);
        Table t(data_, *at);
        t.skip(8);  // the flags
        ascent_ = t.i32();
        descent_ = t.i32();
    }

    void readMetrics() {
        Table t(data_, require(kMetrics));
        if ((t.format() & 0xFFFFFF00u) == 0x100) {  // compressed
            const int count = static_cast<std::uint16_t>(t.i16());
            for (int i = 0; i < count; ++i) {
                Metrics m;
                m.left = t.u8() - 0x80;
                m.right = t.u8() - 0x80;
                m.width = t.u8() - 0x80;
                m.ascent = t.u8() - 0x80;
                m.descent = t.u8() - 0x80;
                metrics_.push_back(m);
            }
        } else {
            const std::uint32_t count = t.u32();
            for (std::uint32_t i = 0; i < count; ++i) {
                Metrics m;
                m.left = t.i16();
                m.right = t.i16();
                m.width = t.i16();
                m.ascent = t.i16();
                m.descent = t.i16();
                t.skip(2);  // attributes
                metrics_.push_back(m);
            }
        }
    }

    void readBitmaps() {
        Table t(data_, require(kBitmaps));
        const std::uint32_t format = t.format();
        padding_ = 1 << (format & 3);
        msbFirst_ = (format & 8) != 0;
        scanUnit_ = 1 << ((format >> 4) & 3);
        swapUnits_ = scanUnit_ > 1 && ((format & 4) != 0) != msbFirst_;
        const std::uint32_t count = t.u32();
        if (count != metrics_.size()) throw std::runtime_error("glyph counts disagree");
        for (std::uint32_t i = 0; i < count; ++i) offsets_.push_back(t.u32());
        t.skip(16);  // the bitmap sizes for each padding
        bitmapStart_ = t.position();
    }

    void readEncodings() {
        Table t(data_, require(kEncodings));
        minByte2_ = t.i16();
        maxByte2_ = t.i16();
        minByte1_ = t.i16();
        maxByte1_ = t.i16();
        t.skip(2);  // the default character
        const int count = (maxByte2_ - minByte2_ + 1) * (maxByte1_ - minByte1_ + 1);
        if (count <= 0) throw std::runtime_error("the font encodes no characters");
        for (int i = 0; i < count; ++i) encoding_.push_back(static_cast<std::uint16_t>(t.i16()));
    }

    // Where byte b of a row lies when rows are stored in scan units of the
    // other byte order.
    int byteIndex(int b) const {
        if (!swapUnits_) return b;
        return b / scanUnit_ * scanUnit_ + (scanUnit_ - 1 - b % scanUnit_);
    }

    std::vector<std::uint8_t> data_;
    std::vector<Entry> tables_;
    int ascent_ = 0, descent_ = 0;
    std::vector<Metrics> metrics_;
    std::vector<std::uint32_t> offsets_;
    std::size_t bitmapStart_ = 0;
    int padding_ = 1, scanUnit_ = 1;
    bool msbFirst_ = true, swapUnits_ = false;
    int minByte1_ = 0, maxByte1_ = 0, minByte2_ = 0, maxByte2_ = 0;
    std::vector<std::uint16_t> encoding_;
};

Glyph cellGlyph(const PcfFont& font, char32_t c) {
    const auto index = font.glyphIndex(c);
    if (!index) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
        throw std::runtime_error(std::string("the font has no glyph for ") + name);
    }
    const Metrics& m = font.metrics(*index);
    Glyph glyph{};
    for (int y = 0; y < m.ascent + m.descent; ++y) {
        const int row = font.ascent() - m.ascent + y;
        for (int x = 0; x < m.right - m.left; ++x) {
            const int column = m.left + x;
            if (row < 0 || row >= kCellHeight || column < 0 || column >= kCellWidth) continue;
            if (font.pixel(*index, x, y))
                glyph[static_cast<std::size_t>(row)] |= static_cast<std::uint8_t>(0x80 >> column);
        }
    }
    return glyph;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FONT.pcf[.gz] OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    try {
        const PcfFont font(readCompressed(argv[1]));
        if (font.ascent() + font.descent() != kCellHeight)
            throw std::runtime_error("the font is not 16 pixels high");
        const auto a = font.glyphIndex(U'A');
        if (!a || font.metrics(*a).width != kCellWidth)
            throw std::runtime_error("the font is not 8 pixels wide");

        std::string out =
            "// Generated at build time from the system's font package; do not edit.\n"
            "#include \"host/vga_font.hpp\"\n\n"
            "namespace host {\n\n"
            "const std::array<Glyph, 256>& vgaFont() {\n"
            "    static const std::array<Glyph, 256> font{{\n";
        for (int code = 0; code < 256; ++code) {
            const Glyph g = cellGlyph(font, host::cp437ToUnicode(static_cast<std::uint8_t>(code)));
            out += "        {{";
            for (int row = 0; row < kCellHeight; ++row) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X%s", g[static_cast<std::size_t>(row)],
                              row + 1 < kCellHeight ? ", " : "");
                out += hex;
            }
            out += "}},\n";
        }
        out += "    }};\n    return font;\n}\n\n}  // namespace host\n";

        const std::string temporary = std::string(argv[2]) + ".tmp";
        {
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            file << out;
            if (!file.flush()) throw std::runtime_error("cannot write " + temporary);
        }
        if (std::rename(temporary.c_str(), argv[2]) != 0)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], e.what());
        return 1;
    }
    return 0;
}
