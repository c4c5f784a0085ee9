#include "host/web/browser_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using host::web::BrowserKey;
using host::web::biosKeyForBrowser;

struct Case {
    const char* what;
    BrowserKey key;
    std::optional<pc::KeyPress> expected;
};

// What the browser reports for keys on US, French and German layouts, and
// what the keyboard BIOS must store for them: the window's rules.
const Case kCases[] = {
    {"a letter", {"KeyA", "a"}, pc::KeyPress{'a', 0x1E}},
    {"a capital with Shift", {"KeyA", "A", true}, pc::KeyPress{'A', 0x1E}},
    {"the layout's letter on another key (French a on KeyQ)", {"KeyQ", "a"},
     pc::KeyPress{'a', 0x10}},
    {"a layout's accented character in the character set", {"Digit2", "\xC3\xA9"},
     pc::KeyPress{0x82, 0x03}},
    {"a Greek letter the character set has", {"KeyA", "\xCE\xB1"}, pc::KeyPress{0xE0, 0x1E}},
    {"a character the character set lacks", {"KeyA", "\xD0\xB6"}, std::nullopt},
    {"a dead key", {"BracketLeft", "Dead"}, std::nullopt},
    {"the third level (AltGr)", {"KeyQ", "@", false, false, false, true},
     pc::KeyPress{'@', 0x10}},
    {"the third level reported as Ctrl+Alt", {"KeyQ", "@", false, true, true, true},
     pc::KeyPress{'@', 0x10}},
    {"Ctrl+C, the prompt's break", {"KeyC", "c", false, true}, pc::KeyPress{3, 0x2E}},
    {"Ctrl with the layout's letter (French Ctrl+A)", {"KeyQ", "a", false, true},
     pc::KeyPress{1, 0x10}},
    {"Alt with the layout's letter takes that letter's code", {"KeyQ", "a", false, false, true},
     pc::KeyPress{0, 0x1E}},
    {"Alt with a digit", {"Digit1", "1", false, false, true}, pc::KeyPress{0, 0x78}},
    {"Enter", {"Enter", "Enter"}, pc::KeyPress{0x0D, 0x1C}},
    {"keypad Enter", {"NumpadEnter", "Enter"}, pc::KeyPress{0x0D, 0xE0}},
    {"Backspace", {"Backspace", "Backspace"}, pc::KeyPress{0x08, 0x0E}},
    {"Shift+Tab", {"Tab", "Tab", true}, pc::KeyPress{0, 0x0F}},
    {"Space", {"Space", " "}, pc::KeyPress{' ', 0x39}},
    {"F1", {"F1", "F1"}, pc::KeyPress{0, 0x3B}},
    {"Ctrl+F12", {"F12", "F12", false, true}, pc::KeyPress{0, 0x8A}},
    {"the separate cursor block", {"ArrowLeft", "ArrowLeft"}, pc::KeyPress{0xE0, 0x4B}},
    {"Ctrl+Left in the cursor block", {"ArrowLeft", "ArrowLeft", false, true},
     pc::KeyPress{0xE0, 0x73}},
    {"the keypad without Num Lock", {"Numpad4", "ArrowLeft"}, pc::KeyPress{0, 0x4B}},
    {"the keypad with Num Lock", {"Numpad4", "4", false, false, false, false, true},
     pc::KeyPress{'4', 0x4B}},
    {"Shift undoes Num Lock on the keypad", {"Numpad4", "ArrowLeft", true, false, false, false, true},
     pc::KeyPress{0, 0x4B}},
    {"keypad slash", {"NumpadDivide", "/"}, pc::KeyPress{'/', 0xE0}},
    {"Ctrl+Pause is Ctrl+Break", {"Pause", "Cancel", false, true}, pc::kCtrlBreakEntry},
    {"Pause alone", {"Pause", "Pause"}, std::nullopt},
    {"Ctrl+PrtSc", {"PrintScreen", "PrintScreen", false, true}, pc::KeyPress{0, 0x72}},
    {"a lone modifier", {"ShiftLeft", "Shift", true}, std::nullopt},
    {"a key the PC does not have", {"AudioVolumeUp", "AudioVolumeUp"}, std::nullopt},
};

TEST(BrowserKeys, StoreWhatTheWindowStoresForTheSameKey) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const auto got = biosKeyForBrowser(c.key);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(int{got->character}, int{c.expected->character});
            EXPECT_EQ(int{got->scan}, int{c.expected->scan});
        }
    }
}

TEST(BrowserKeys, OnlyOneWholeCharacterIsTyped) {
    // A key text of two characters is a name, and a cut-off sequence is no
    // character at all.
    EXPECT_FALSE(biosKeyForBrowser({"KeyA", "ab"}));
    EXPECT_FALSE(biosKeyForBrowser({"KeyA", "\xC3"}));
    EXPECT_FALSE(biosKeyForBrowser({"KeyA", ""}));
}

}  // namespace
