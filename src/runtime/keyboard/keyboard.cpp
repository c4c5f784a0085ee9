/*
 * Turns key input into the short strings that the key poll returns. The poll gives the host its
 * turn, then takes either one byte of redirected input or entries from the keyboard buffer, which
 * are sorted into kinds before a result is chosen. An empty string means no key was waiting or the
 * key taken gives no result, so a caller can't tell the two apart.
 */
#include "runtime/keyboard/keyboard.hpp"

#include "runtime/errors.hpp"

namespace runtime::keyboard {
namespace {

constexpr std::uint8_t kDroppedCharacter = 253;

bool inRange(std::uint8_t value, std::uint8_t first, std::uint8_t last) {
    return value >= first && value <= last;
}

}  // namespace

KeyInput classifyCharacter(std::uint8_t c) {
    if (c == kDroppedCharacter) return {KeyInput::Kind::dropped, c};
    return {KeyInput::Kind::character, c};
}

KeyInput classifyKeyPress(pc::KeyPress key, const pc::KeyboardBios& keyboard) {
    if (key == pc::kCtrlBreakEntry) return {KeyInput::Kind::ctrlBreak, 0};
    const std::uint8_t c = key.character;
    if (c == 0 || (keyboard.enhanced && (c == 0xE0 || c == 0xF0)))
        return {KeyInput::Kind::extended, key.scan};
    return classifyCharacter(c);
}

bool isRecognisedScanCode(std::uint8_t s) {
    namespace scan = pc::scan;
    // From End on, every code up to Alt+F12 names a key.
    return s == scan::ctrl2 || s == scan::shiftTab || scan::isLetterKey(s) ||
           inRange(s, scan::f1, scan::f10) || inRange(s, scan::home, scan::pageUp) ||
           s == scan::left || s == scan::right || inRange(s, scan::end, scan::altF12);
}

std::string pollKey(pc::Pc& pc) {
    pc.host().frameDone(pc);
    endIfHostQuit(pc);

    // Redirected bytes skip the classification, so 0 and 253 come back here as ordinary
    // one-character strings.
    if (!pc.dos.stdinIsConsole) {
        const auto byte = pc.dos.readStdin();
        if (!byte) endProgram();
        return std::string(1, static_cast<char>(*byte));
    }

    for (;;) {
        const auto key = pc.keyboard.read();
        if (!key) return {};
        const KeyInput input = classifyKeyPress(*key, pc.keyboard);
        switch (input.kind) {
            case KeyInput::Kind::ctrlBreak:
                continue;  // it leaves only this entry; the next key counts in this poll
            case KeyInput::Kind::character:
                return std::string(1, static_cast<char>(input.code));
            case KeyInput::Kind::extended:
                // The braces build a two-character string whose first character is 0; a conversion
                // from a C string would stop at that 0 and come out empty.
                if (isRecognisedScanCode(input.code))
                    return std::string{'\0', static_cast<char>(input.code)};
                return {};
            case KeyInput::Kind::dropped:
                return {};
        }
    }
}

}  // namespace runtime::keyboard
