#include "host/message_text.hpp"

namespace host {
namespace {

void appendEscape(std::string& shown, unsigned char code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    shown += "\\x";
    shown += kHex[code >> 4];
    shown += kHex[code & 15];
}

}  // namespace

std::string shownInMessage(std::string_view text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        if (code < 0x20 || code == 0x7F) {
            appendEscape(shown, code);
        } else if (code == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F: a terminal that reads UTF-8 may take these as
            // the 8-bit forms of ESC sequences (U+009B is CSI).
            appendEscape(shown, code);
            appendEscape(shown, static_cast<unsigned char>(text[++i]));
        } else {
            shown += text[i];
        }
    }
    return shown;
}

}  // namespace host
