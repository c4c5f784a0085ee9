// The terminal's key decoder over any bytes: however the bytes are split
// across reads, the same keys and answers come out, and each byte gives at
// most one of them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "host/terminal/key_decoder.hpp"

namespace {

using host::terminal::Dialect;
using host::terminal::KeyDecoder;
using host::terminal::TerminalInput;

std::vector<TerminalInput> decode(Dialect dialect, std::string_view bytes,
                                  const std::vector<std::size_t>& cuts) {
    KeyDecoder decoder(dialect);
    std::vector<TerminalInput> out;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        decoder.feed(bytes.substr(from, cut - from), out);
        from = cut;
    }
    decoder.feed(bytes.substr(from), out);
    decoder.flush(out);
    fuzzing::check(!decoder.holding(), "a flush leaves nothing held");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte picks the dialect and where the reads are cut.
    const Dialect dialect = static_cast<Dialect>(data[0] % 3);
    const unsigned stride = data[0] / 3 % 7 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::vector<TerminalInput> whole = decode(dialect, bytes, {});
    fuzzing::check(whole.size() <= bytes.size(), "at most one input per byte");
    std::vector<std::size_t> cuts;
    for (std::size_t at = stride; at < bytes.size(); at += stride) cuts.push_back(at);
    fuzzing::check(decode(dialect, bytes, cuts) == whole, "reads cut anywhere decode alike");
    std::vector<std::size_t> everyByte;
    for (std::size_t at = 1; at < bytes.size(); ++at) everyByte.push_back(at);
    fuzzing::check(decode(dialect, bytes, everyByte) == whole, "byte by byte decodes alike");
    return 0;
}
