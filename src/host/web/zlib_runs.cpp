/*
 * Writes a zlib stream as a single deflate block with the fixed codes. zlibCompressRuns walks the
 * data once, sending a literal or a match at distance 3, and BitWriter packs the codes into bytes.
 * The checksum of the uncompressed data follows the block.
 */
#include "host/web/zlib_runs.hpp"

#include <cstdint>

namespace host::web {
namespace {

class BitWriter {
  public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void bits(std::uint32_t value, int count) {  // least significant bit first
        for (int i = 0; i < count; ++i) {
            if (value >> i & 1) current_ |= static_cast<std::uint8_t>(1 << used_);
            if (++used_ == 8) flush();
        }
    }
    // Deflate packs Huffman codes from their top bit but plain numbers from their lowest, so codes
    // must not go through bits() whole.
    void huffman(std::uint32_t code, int length) {  // most significant bit first
        for (int i = length - 1; i >= 0; --i) bits(code >> i & 1, 1);
    }
    void flush() {
        if (used_ == 0) return;
        out_.push_back(static_cast<char>(current_));
        current_ = 0;
        used_ = 0;
    }

  private:
    std::string& out_;
    std::uint8_t current_ = 0;
    int used_ = 0;
};

// The fixed Huffman code of a literal/length symbol.
void symbol(BitWriter& w, int s) {
    if (s < 144)
        w.huffman(0x30 + s, 8);
    else if (s < 256)
        w.huffman(0x190 + (s - 144), 9);
    else if (s < 280)
        w.huffman(s - 256, 7);
    else
        w.huffman(0xC0 + (s - 280), 8);
}

// Needs n from 3 to 258, since the search stops only at a base no greater than n. For 20 it stops
// at base 19, index 12: symbol 269, then the remainder 1 in two extra bits.
void length(BitWriter& w, int n) {
    static constexpr int base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    int i = 28;
    while (base[i] > n) --i;
    symbol(w, 257 + i);
    w.bits(static_cast<std::uint32_t>(n - base[i]), extra[i]);
}

}  // namespace

std::string zlibCompressRuns(std::string_view data) {
    std::string out("\x78\x01", 2);
    BitWriter w(out);
    w.bits(1, 1);  // the last block
    w.bits(1, 2);  // fixed Huffman codes
    const std::size_t n = data.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 0;
        // Looking three back needs three bytes before it. A run may outgrow the distance: twelve
        // equal bytes become three literals and one match of 9.
        if (i >= 3)
            while (run < 258 && i + run < n && data[i + run] == data[i + run - 3]) ++run;
        if (run >= 3) {
            length(w, static_cast<int>(run));
            w.huffman(2, 5);  // distance 3
            i += run;
        } else {
            symbol(w, static_cast<std::uint8_t>(data[i]));
            ++i;
        }
    }
    symbol(w, 256);
    // Pads the last byte with zero bits, as the checksum must start on a byte boundary.
    w.flush();
    std::uint32_t a = 1, b = 0;
    for (const char c : data) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = b << 16 | a;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(adler >> shift & 0xFF));
    return out;
}

}  // namespace host::web
