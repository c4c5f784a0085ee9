#include "runtime/keyboard/keyboard.hpp"

#include "runtime/errors.hpp"

namespace runtime::keyboard {

bool isRecognisedScanCode(unsigned char s) {
    return s == 0x03 || s == 0x0F || (s >= 0x10 && s <= 0x19) || (s >= 0x1E && s <= 0x26) ||
           (s >= 0x2C && s <= 0x32) || (s >= 0x3B && s <= 0x44) || (s >= 0x47 && s <= 0x49) ||
           s == 0x4B || s == 0x4D || (s >= 0x4F && s <= 0x8C);
}

std::string pollKey(pc::Pc& pc) {
    pc.host().frameDone(pc);
    endIfHostQuit(pc);

    if (!pc.dos.stdinIsConsole) {
        const auto byte = pc.dos.readStdin();
        if (!byte) endProgram();
        return std::string(1, static_cast<char>(*byte));
    }

    for (;;) {
        const auto key = pc.keyboard.read();
        if (!key) return {};
        // Ctrl+Break leaves only this entry; the next key counts in this poll.
        if (*key == pc::kCtrlBreakEntry) continue;
        const std::uint8_t c = key->character;
        const bool extended = c == 0 || (pc.keyboard.enhanced && (c == 0xE0 || c == 0xF0));
        if (!extended) {
            if (c == 253) return {};
            return std::string(1, static_cast<char>(c));
        }
        if (isRecognisedScanCode(key->scan)) return std::string{'\0', static_cast<char>(key->scan)};
        return {};
    }
}

}  // namespace runtime::keyboard
