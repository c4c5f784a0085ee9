#include "host/window/sdl_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "support/pc_key_cases.hpp"

namespace {

using host::window::KeyTranslator;

constexpr std::uint16_t kNone = KMOD_NONE, kShift = KMOD_LSHIFT, kCtrl = KMOD_LCTRL,
                        kAlt = KMOD_LALT, kAltGr = KMOD_RALT, kNum = KMOD_NUM;

// A key going down as SDL reports it: the physical key, the modifiers, the
// layout's key and the text (if any) that SDL queues right behind it.
struct Stroke {
    SDL_Scancode scancode;
    std::uint16_t mods;
    SDL_Keycode sym;
    const char* text = nullptr;
};

struct Result {
    std::vector<pc::KeyPress> presses;
    KeyTranslator::Actions actions;
};

Result type(const std::vector<Stroke>& strokes) {
    KeyTranslator translator;
    pc::KeyboardBios keyboard;
    Result result;
    for (const Stroke& s : strokes) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.scancode = s.scancode;
        down.key.keysym.mod = s.mods;
        down.key.keysym.sym = s.sym;
        translator.feed(down, keyboard, result.actions);
        if (s.text) {
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            std::strncpy(text.text.text, s.text, sizeof text.text.text - 1);
            translator.feed(text, keyboard, result.actions);
        }
        SDL_Event up{};
        up.type = SDL_KEYUP;
        up.key.keysym = down.key.keysym;
        translator.feed(up, keyboard, result.actions);
    }
    translator.endOfBatch(keyboard);
    for (const pc::KeyPress& k : keyboard.buffer) result.presses.push_back(k);
    return result;
}

std::string show(const std::vector<pc::KeyPress>& presses) {
    std::string s;
    for (const pc::KeyPress& k : presses)
        s += std::to_string(k.character) + "/" + std::to_string(k.scan) + " ";
    return s.empty() ? "nothing" : s;
}

struct Case {
    const char* name;
    Stroke stroke;
    int character, scan;
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Result r = type({c.stroke});
        const std::vector<pc::KeyPress> want{
            {static_cast<std::uint8_t>(c.character), static_cast<std::uint8_t>(c.scan)}};
        EXPECT_EQ(r.presses, want) << c.name << ": got " << show(r.presses);
    }
}

// Every key of the shared table, as SDL reports it on a US layout.
TEST(WindowKeys, StoreWhatEveryHostStoresForTheSameKey) {
    for (const testing_support::PcKeyCase& c : testing_support::pcKeyCases()) {
        const auto scancode = host::codeIn(host::window::sdlKeyMap(), c.key);
        ASSERT_TRUE(scancode) << c.name;
        std::uint16_t mods = kNone;
        if (c.modifiers.shift) mods |= kShift;
        if (c.modifiers.ctrl) mods |= kCtrl;
        if (c.modifiers.alt) mods |= kAlt;
        if (c.numLock == pc::NumLock::on) mods |= kNum;
        // SDL's key code is the layout's character for keys that type one;
        // the window reads only the letters from it.
        const bool letter = std::isalpha(static_cast<unsigned char>(c.typed)) != 0;
        const SDL_Keycode sym = letter    ? std::tolower(static_cast<unsigned char>(c.typed))
                                : c.typed ? c.typed
                                          : SDL_SCANCODE_TO_KEYCODE(*scancode);
        // SDL sends text behind a key that types a character, never with Ctrl.
        const std::string text(1, c.typed);
        const bool sendsText = c.typed != 0 && !c.modifiers.ctrl && !c.modifiers.alt;
        const Result r = type({{*scancode, mods, sym, sendsText ? text.c_str() : nullptr}});
        std::vector<pc::KeyPress> want;
        if (c.expected) want.push_back(*c.expected);
        EXPECT_EQ(r.presses, want) << c.name << ": got " << show(r.presses);
    }
}

TEST(WindowKeys, EveryPcKeyHasOneScancodeOrMore) {
    const auto map = host::window::sdlKeyMap();
    for (const pc::PhysicalKey key : pc::allPhysicalKeys())
        EXPECT_TRUE(host::codeIn(map, key)) << static_cast<int>(key);
    for (const auto& entry : map)
        EXPECT_EQ(host::physicalKeyIn(map, entry.code), entry.key) << entry.code << " twice";
}

// The keys that share a make code and differ by the E0h prefix, by the codes
// SDL gives them: the map must not swap them.
TEST(WindowKeys, LookAlikeKeysByTheirScancodes) {
    expectCases({
        {"keypad Home", {SDL_SCANCODE_KP_7, kNone, SDLK_KP_7}, 0, 0x47},
        {"Home", {SDL_SCANCODE_HOME, kNone, SDLK_HOME}, 0xE0, 0x47},
        {"keypad Left", {SDL_SCANCODE_KP_4, kNone, SDLK_KP_4}, 0, 0x4B},
        {"Left", {SDL_SCANCODE_LEFT, kNone, SDLK_LEFT}, 0xE0, 0x4B},
        {"keypad Del", {SDL_SCANCODE_KP_PERIOD, kNone, SDLK_KP_PERIOD}, 0, 0x53},
        {"Del", {SDL_SCANCODE_DELETE, kNone, SDLK_DELETE}, 0xE0, 0x53},
        {"keypad Ctrl+PgUp", {SDL_SCANCODE_KP_9, kCtrl, SDLK_KP_9}, 0, 0x84},
        {"Ctrl+PgUp", {SDL_SCANCODE_PAGEUP, kCtrl, SDLK_PAGEUP}, 0xE0, 0x84},
        {"keypad 5", {SDL_SCANCODE_KP_5, kNone, SDLK_KP_5}, 0, 0x4C},
        {"keypad Enter", {SDL_SCANCODE_KP_ENTER, kNone, SDLK_KP_ENTER}, 13, 0xE0},
        {"Enter", {SDL_SCANCODE_RETURN, kNone, SDLK_RETURN}, 13, 0x1C},
        {"keypad slash", {SDL_SCANCODE_KP_DIVIDE, kNone, SDLK_KP_DIVIDE, "/"}, '/', 0xE0},
        {"slash", {SDL_SCANCODE_SLASH, kNone, '/', "/"}, '/', 0x35},
        {"Ctrl+PrtSc", {SDL_SCANCODE_PRINTSCREEN, kCtrl, SDLK_PRINTSCREEN}, 0, 0x72},
        {"Ctrl+Break", {SDL_SCANCODE_PAUSE, kCtrl, SDLK_PAUSE}, 0, 0},
        {"Ctrl+\\ on the ISO keyboard's hash key",
         {SDL_SCANCODE_NONUSHASH, kCtrl, '#'},
         0x1C,
         0x2B},
    });
}

// X11 sends the letter's text along with Alt; it is not a key.
TEST(WindowKeys, TheTextBesideAltAndALetterIsNoKey) {
    std::vector<Case> cases;
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int firsts[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) {
            const char letter = rows[r][i];
            const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a'));
            cases.push_back(
                {"Alt+letter with text", {scancode, kAlt, letter, "x"}, 0, firsts[r] + i});
        }
    expectCases(cases);
}

// Characters come from the user's layout; scan codes from the key's place.
TEST(WindowKeys, LayoutCharacters) {
    expectCases({
        // A German layout: z on the key in the place of Y, and umlauts.
        {"German z", {SDL_SCANCODE_Y, kNone, 'z', "z"}, 'z', 0x15},
        {"German Ctrl+Z", {SDL_SCANCODE_Y, kCtrl, 'z'}, 0x1A, 0x15},
        {"German Alt+Z", {SDL_SCANCODE_Y, kAlt, 'z'}, 0, 0x2C},
        {"German a-umlaut", {SDL_SCANCODE_APOSTROPHE, kNone, 0xE4, "\xC3\xA4"}, 0x84, 0x28},
        {"German AltGr+Q", {SDL_SCANCODE_Q, kAltGr, 'q', "@"}, '@', 0x10},
        {"German < key", {SDL_SCANCODE_NONUSBACKSLASH, kNone, '<', "<"}, '<', 0x56},
        // Right Alt is Alt where the layout types nothing with it.
        {"US right Alt+X", {SDL_SCANCODE_X, kAltGr, 'x'}, 0, 0x2D},
    });

    // A dead key types nothing; its text comes with the next key.
    const Result dead =
        type({{SDL_SCANCODE_GRAVE, kNone, '^'}, {SDL_SCANCODE_E, kNone, 'e', "\xC3\xAA"}});
    EXPECT_EQ(dead.presses, (std::vector<pc::KeyPress>{{0x88, 0x12}})) << show(dead.presses);
    // Text from an input method, without a key of its own: the key a US
    // layout types it with; characters outside the set are dropped.
    KeyTranslator translator;
    pc::KeyboardBios keyboard;
    KeyTranslator::Actions actions;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "x\xC3\xA9\xE2\x82\xAC");  // x, e-acute, euro sign
    translator.feed(text, keyboard, actions);
    EXPECT_EQ(std::vector<pc::KeyPress>(keyboard.buffer.begin(), keyboard.buffer.end()),
              (std::vector<pc::KeyPress>{{'x', 0x2D}, {0x82, 0}}));
}

TEST(WindowKeys, KeysTheWindowKeeps) {
    const Result fullscreen = type({{SDL_SCANCODE_RETURN, kAlt, SDLK_RETURN}});
    EXPECT_TRUE(fullscreen.actions.toggleFullscreen);
    EXPECT_TRUE(fullscreen.presses.empty());
    const Result shot = type({{SDL_SCANCODE_PRINTSCREEN, kNone, SDLK_PRINTSCREEN}});
    EXPECT_TRUE(shot.actions.screenshot);
    EXPECT_TRUE(shot.presses.empty());
    // Modifiers alone, Pause alone, Scroll Lock: nothing.
    EXPECT_TRUE(type({{SDL_SCANCODE_LSHIFT, kShift, SDLK_LSHIFT},
                      {SDL_SCANCODE_PAUSE, kNone, SDLK_PAUSE},
                      {SDL_SCANCODE_SCROLLLOCK, kNone, SDLK_SCROLLLOCK}})
                    .presses.empty());
}

}  // namespace
