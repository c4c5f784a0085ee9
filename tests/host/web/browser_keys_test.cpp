#include "host/web/browser_keys.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/pc_key_cases.hpp"

namespace {

using host::web::biosKeyForBrowser;
using host::web::BrowserKey;

void expectStored(const std::optional<pc::KeyPress>& got,
                  const std::optional<pc::KeyPress>& expected) {
    ASSERT_EQ(got.has_value(), expected.has_value());
    if (got) {
        EXPECT_EQ(int{got->character}, int{expected->character});
        EXPECT_EQ(int{got->scan}, int{expected->scan});
    }
}

// The shared table, which the window's and the terminal's tests run too, as
// the browser reports its keys on a US layout.
TEST(BrowserKeys, StoreWhatTheWindowStoresForTheSameKey) {
    for (const testing_support::PcKeyCase& c : testing_support::pcKeyCases()) {
        SCOPED_TRACE(c.name);
        const auto code = host::codeIn(host::web::browserKeyMap(), c.key);
        ASSERT_TRUE(code);
        // `key` is the character typed, or a name the page does not read.
        const std::string key = c.typed != 0 ? std::string(1, c.typed) : "Unidentified";
        const BrowserKey browserKey{
            *code,           key,   c.modifiers.shift,           c.modifiers.ctrl,
            c.modifiers.alt, false, c.numLock == pc::NumLock::on};
        expectStored(biosKeyForBrowser(browserKey), c.expected);
    }
}

TEST(BrowserKeys, EveryPcKeyHasOneCode) {
    const auto map = host::web::browserKeyMap();
    for (const pc::PhysicalKey key : pc::allPhysicalKeys())
        EXPECT_TRUE(host::codeIn(map, key)) << static_cast<int>(key);
    for (const auto& entry : map)
        EXPECT_EQ(host::physicalKeyIn(map, entry.code), entry.key) << entry.code << " twice";
}

// The keys that share a make code and differ by the E0h prefix, by the codes
// the browser gives them: the map must not swap them.
TEST(BrowserKeys, LookAlikeKeysByTheirCodes) {
    const struct {
        BrowserKey key;
        pc::KeyPress expected;
    } cases[] = {
        {{"Numpad7", "Home"}, {0, 0x47}},
        {{"Home", "Home"}, {0xE0, 0x47}},
        {{"Numpad4", "ArrowLeft"}, {0, 0x4B}},
        {{"ArrowLeft", "ArrowLeft"}, {0xE0, 0x4B}},
        {{"NumpadDecimal", "Delete"}, {0, 0x53}},
        {{"Delete", "Delete"}, {0xE0, 0x53}},
        {{"Numpad9", "PageUp", false, true}, {0, 0x84}},
        {{"PageUp", "PageUp", false, true}, {0xE0, 0x84}},
        {{"Numpad5", "Clear"}, {0, 0x4C}},
        {{"NumpadEnter", "Enter"}, {0x0D, 0xE0}},
        {{"Enter", "Enter"}, {0x0D, 0x1C}},
        {{"NumpadDivide", "/"}, {'/', 0xE0}},
        {{"Slash", "/"}, {'/', 0x35}},
        {{"PrintScreen", "PrintScreen", false, true}, {0, 0x72}},
        {{"Pause", "Cancel", false, true}, pc::kCtrlBreakEntry},
        {{"IntlBackslash", "<"}, {'<', 0x56}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.code);
        expectStored(biosKeyForBrowser(c.key), c.expected);
    }
}

// What the browser reports on French and German layouts, and for keys the PC
// lacks, and what the keyboard BIOS must store for them: the window's rules.
TEST(BrowserKeys, LayoutsAndKeysThePcLacks) {
    const struct {
        const char* what;
        BrowserKey key;
        std::optional<pc::KeyPress> expected;
    } cases[] = {
        {"the layout's letter on another key (French a on KeyQ)",
         {"KeyQ", "a"},
         pc::KeyPress{'a', 0x10}},
        {"a layout's accented character in the character set",
         {"Digit2", "\xC3\xA9"},
         pc::KeyPress{0x82, 0x03}},
        {"a Greek letter the character set has", {"KeyA", "\xCE\xB1"}, pc::KeyPress{0xE0, 0x1E}},
        {"a character the character set lacks", {"KeyA", "\xD0\xB6"}, std::nullopt},
        {"a dead key", {"BracketLeft", "Dead"}, std::nullopt},
        {"the third level (AltGr)",
         {"KeyQ", "@", false, false, false, true},
         pc::KeyPress{'@', 0x10}},
        {"the third level reported as Ctrl+Alt",
         {"KeyQ", "@", false, true, true, true},
         pc::KeyPress{'@', 0x10}},
        {"Ctrl with the layout's letter (French Ctrl+A)",
         {"KeyQ", "a", false, true},
         pc::KeyPress{1, 0x10}},
        {"Alt with the layout's letter takes that letter's code",
         {"KeyQ", "a", false, false, true},
         pc::KeyPress{0, 0x1E}},
        {"a lone modifier", {"ShiftLeft", "Shift", true}, std::nullopt},
        {"a key the PC does not have", {"AudioVolumeUp", "AudioVolumeUp"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectStored(biosKeyForBrowser(c.key), c.expected);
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
