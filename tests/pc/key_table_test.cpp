#include "pc/key_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "support/pc_key_cases.hpp"

namespace {

// Every extended key the key poll recognises and every editing key of the
// line editor, by name, with what the keyboard BIOS stores for it.
TEST(KeyTable, NamedKeysGiveTheBiosPairs) {
    const struct {
        const char* name;
        int character, scan;
    } cases[] = {
        {"Ctrl+2", 0, 0x03},        {"Shift+Tab", 0, 0x0F},     {"Alt+Q", 0, 0x10},
        {"Alt+P", 0, 0x19},         {"Alt+A", 0, 0x1E},         {"Alt+L", 0, 0x26},
        {"Alt+Z", 0, 0x2C},         {"Alt+M", 0, 0x32},         {"F1", 0, 0x3B},
        {"F10", 0, 0x44},           {"KpHome", 0, 0x47},        {"KpUp", 0, 0x48},
        {"KpPgUp", 0, 0x49},        {"KpLeft", 0, 0x4B},        {"KpRight", 0, 0x4D},
        {"KpEnd", 0, 0x4F},         {"KpDown", 0, 0x50},        {"KpPgDn", 0, 0x51},
        {"KpIns", 0, 0x52},         {"KpDel", 0, 0x53},         {"Shift+F1", 0, 0x54},
        {"Shift+F10", 0, 0x5D},     {"Ctrl+F1", 0, 0x5E},       {"Ctrl+F10", 0, 0x67},
        {"Alt+F1", 0, 0x68},        {"Alt+F10", 0, 0x71},       {"Ctrl+PrtSc", 0, 0x72},
        {"Ctrl+Left", 0xE0, 0x73},  {"Ctrl+Right", 0xE0, 0x74}, {"Ctrl+End", 0xE0, 0x75},
        {"Ctrl+PgDn", 0xE0, 0x76},  {"Ctrl+Home", 0xE0, 0x77},  {"Alt+1", 0, 0x78},
        {"Alt+9", 0, 0x80},         {"Alt+0", 0, 0x81},         {"Alt+-", 0, 0x82},
        {"Alt+=", 0, 0x83},         {"Ctrl+PgUp", 0xE0, 0x84},  {"F11", 0, 0x85},
        {"F12", 0, 0x86},           {"Shift+F11", 0, 0x87},     {"Shift+F12", 0, 0x88},
        {"Ctrl+F11", 0, 0x89},      {"Ctrl+F12", 0, 0x8A},      {"Alt+F11", 0, 0x8B},
        {"Alt+F12", 0, 0x8C},       {"Enter", 13, 0x1C},        {"Backspace", 8, 0x0E},
        {"Del", 0xE0, 0x53},        {"Left", 0xE0, 0x4B},       {"Right", 0xE0, 0x4D},
        {"Home", 0xE0, 0x47},       {"End", 0xE0, 0x4F},        {"Up", 0xE0, 0x48},
        {"Down", 0xE0, 0x50},       {"PgUp", 0xE0, 0x49},       {"PgDn", 0xE0, 0x51},
        {"Ins", 0xE0, 0x52},        {"Esc", 27, 0x01},          {"Tab", 9, 0x0F},
        {"Ctrl+]", 0x1D, 0x1B},     {"Ctrl+\\", 0x1C, 0x2B},    {"Ctrl+^", 0x1E, 0x07},
        {"Ctrl+_", 0x1F, 0x0C},     {"Ctrl+B", 2, 0x30},        {"Ctrl+F", 6, 0x21},
        {"Ctrl+K", 11, 0x25},       {"Ctrl+N", 14, 0x31},       {"Ctrl+E", 5, 0x12},
        {"Ctrl+U", 21, 0x16},       {"Ctrl+R", 18, 0x13},       {"Ctrl+T", 20, 0x14},
        {"Ctrl+C", 3, 0x2E},        {"Ctrl+J", 10, 0x24},       {"Ctrl+L", 12, 0x26},
        {"Ctrl+G", 7, 0x22},        {"Ctrl+Break", 0, 0},       {"Alt+Enter", 0, 0x1C},
        {"Alt+Backspace", 0, 0x0E}, {"Kp5", 0, 0x4C},           {"Ctrl+Up", 0xE0, 0x8D},
        {"Alt+Left", 0, 0x9B},      {"Ctrl+Enter", 10, 0x1C},   {"Space", ' ', 0x39},
        {"Shift+1", '!', 0x02},     {"a", 'a', 0x1E},           {"A", 'A', 0x1E},
    };
    for (const auto& c : cases) {
        const auto key = pc::biosKeyForName(c.name);
        ASSERT_TRUE(key.has_value()) << c.name;
        EXPECT_EQ(*key, (pc::KeyPress{static_cast<std::uint8_t>(c.character),
                                      static_cast<std::uint8_t>(c.scan)}))
            << c.name << " gave " << int(key->character) << "/" << int(key->scan);
    }
    for (const char* bad :
         {"Nope", "Break", "PrtSc", "Ctrl+", "Hyper+A", "F13", "F0", "F01", "F1x", "F1 ", "F+1",
          "F2147483648", "Ctrl+F99999999999999999999", "Alt+F4294967297"})
        EXPECT_FALSE(pc::biosKeyForName(bad).has_value()) << bad;
}

// The table every host's test runs, straight through the one translation, so
// that a fault there shows apart from the hosts' own.
TEST(KeyTable, PcKeyCases) {
    for (const testing_support::PcKeyCase& c : testing_support::pcKeyCases()) {
        const pc::KeyStroke stroke{c.key, c.modifiers, static_cast<std::uint8_t>(c.typed),
                                   c.numLock};
        EXPECT_EQ(pc::biosKeyFor(stroke), c.expected) << c.name;
    }
}

// A key is known to the PC by its make code and its E0h prefix; no two keys
// may send the same.
TEST(KeyTable, EveryPhysicalKeySendsItsOwnCode) {
    std::set<std::pair<int, bool>> sent;
    for (const pc::PhysicalKey key : pc::allPhysicalKeys()) {
        const pc::PhysicalKeyInfo& info = pc::physicalKeyInfo(key);
        EXPECT_TRUE(sent.insert({info.makeCode, info.grey}).second) << static_cast<int>(key);
    }
    EXPECT_EQ(sent.size(), pc::kPhysicalKeyCount);
}

TEST(KeyTable, LayoutCharacterWinsForPrintableKeys) {
    // A German layout puts z on the key at the place of Y.
    const pc::KeyStroke z{pc::PhysicalKey::y, {}, 'z'};
    EXPECT_EQ(pc::biosKeyFor(z), (pc::KeyPress{'z', 0x15}));
    pc::KeyStroke ctrlZ = z;
    ctrlZ.modifiers.ctrl = true;
    EXPECT_EQ(pc::biosKeyFor(ctrlZ), (pc::KeyPress{0x1A, 0x15}));
    // Ctrl with a punctuation key stores nothing.
    EXPECT_FALSE(pc::biosKeyFor(pc::KeyStroke{pc::PhysicalKey::comma, {false, true, false}, ','})
                     .has_value());
}

TEST(KeyTable, EveryPrintableCharacterHasAKey) {
    for (int c = 0x20; c < 0x7F; ++c) {
        const auto stroke = pc::keyStrokeForCharacter(static_cast<std::uint8_t>(c));
        ASSERT_TRUE(stroke.has_value()) << c;
        EXPECT_EQ(pc::biosKeyFor(*stroke)->character, c) << c;
        // The key and Shift alone type it too, as the BIOS's own table has it.
        pc::KeyStroke bare = *stroke;
        bare.character = 0;
        EXPECT_EQ(pc::biosKeyFor(bare)->character, c) << c;
    }
}

}  // namespace
