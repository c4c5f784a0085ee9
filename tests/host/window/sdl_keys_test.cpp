#include "host/window/sdl_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

// The extended keys the key poll recognises, range by range, and the keys
// the line editor acts on, on a US layout.
TEST(WindowKeys, RecognisedExtendedKeysAndEditingKeys) {
    expectCases({
        {"Ctrl+2", {SDL_SCANCODE_2, kCtrl, '2'}, 0, 0x03},
        {"Shift+Tab", {SDL_SCANCODE_TAB, kShift, SDLK_TAB}, 0, 0x0F},
        {"Home", {SDL_SCANCODE_HOME, kNone, SDLK_HOME}, 0xE0, 0x47},
        {"Up", {SDL_SCANCODE_UP, kNone, SDLK_UP}, 0xE0, 0x48},
        {"PgUp", {SDL_SCANCODE_PAGEUP, kNone, SDLK_PAGEUP}, 0xE0, 0x49},
        {"Left", {SDL_SCANCODE_LEFT, kNone, SDLK_LEFT}, 0xE0, 0x4B},
        {"Right", {SDL_SCANCODE_RIGHT, kNone, SDLK_RIGHT}, 0xE0, 0x4D},
        {"End", {SDL_SCANCODE_END, kNone, SDLK_END}, 0xE0, 0x4F},
        {"Down", {SDL_SCANCODE_DOWN, kNone, SDLK_DOWN}, 0xE0, 0x50},
        {"PgDn", {SDL_SCANCODE_PAGEDOWN, kNone, SDLK_PAGEDOWN}, 0xE0, 0x51},
        {"Ins", {SDL_SCANCODE_INSERT, kNone, SDLK_INSERT}, 0xE0, 0x52},
        {"Del", {SDL_SCANCODE_DELETE, kNone, SDLK_DELETE}, 0xE0, 0x53},
        {"keypad Home", {SDL_SCANCODE_KP_7, kNone, SDLK_KP_7}, 0, 0x47},
        {"keypad Left", {SDL_SCANCODE_KP_4, kNone, SDLK_KP_4}, 0, 0x4B},
        {"keypad Del", {SDL_SCANCODE_KP_PERIOD, kNone, SDLK_KP_PERIOD}, 0, 0x53},
        {"Ctrl+PrtSc", {SDL_SCANCODE_PRINTSCREEN, kCtrl, SDLK_PRINTSCREEN}, 0, 0x72},
        {"Ctrl+Left", {SDL_SCANCODE_LEFT, kCtrl, SDLK_LEFT}, 0xE0, 0x73},
        {"Ctrl+Right", {SDL_SCANCODE_RIGHT, kCtrl, SDLK_RIGHT}, 0xE0, 0x74},
        {"Ctrl+End", {SDL_SCANCODE_END, kCtrl, SDLK_END}, 0xE0, 0x75},
        {"Ctrl+PgDn", {SDL_SCANCODE_PAGEDOWN, kCtrl, SDLK_PAGEDOWN}, 0xE0, 0x76},
        {"Ctrl+Home", {SDL_SCANCODE_HOME, kCtrl, SDLK_HOME}, 0xE0, 0x77},
        {"keypad Ctrl+Left", {SDL_SCANCODE_KP_4, kCtrl, SDLK_KP_4}, 0, 0x73},
        {"keypad Ctrl+PgUp", {SDL_SCANCODE_KP_9, kCtrl, SDLK_KP_9}, 0, 0x84},
        {"Alt+minus", {SDL_SCANCODE_MINUS, kAlt, '-'}, 0, 0x82},
        {"Alt+equals", {SDL_SCANCODE_EQUALS, kAlt, '='}, 0, 0x83},
        {"Ctrl+PgUp", {SDL_SCANCODE_PAGEUP, kCtrl, SDLK_PAGEUP}, 0xE0, 0x84},
        {"Enter", {SDL_SCANCODE_RETURN, kNone, SDLK_RETURN}, 13, 0x1C},
        {"keypad Enter", {SDL_SCANCODE_KP_ENTER, kNone, SDLK_KP_ENTER}, 13, 0xE0},
        {"Ctrl+Enter", {SDL_SCANCODE_RETURN, kCtrl, SDLK_RETURN}, 10, 0x1C},
        {"Esc", {SDL_SCANCODE_ESCAPE, kNone, SDLK_ESCAPE}, 27, 0x01},
        {"Backspace", {SDL_SCANCODE_BACKSPACE, kNone, SDLK_BACKSPACE}, 8, 0x0E},
        {"Tab", {SDL_SCANCODE_TAB, kNone, SDLK_TAB}, 9, 0x0F},
        {"Space", {SDL_SCANCODE_SPACE, kNone, ' ', " "}, ' ', 0x39},
        {"Ctrl+]", {SDL_SCANCODE_RIGHTBRACKET, kCtrl, ']'}, 0x1D, 0x1B},
        {"Ctrl+\\", {SDL_SCANCODE_BACKSLASH, kCtrl, '\\'}, 0x1C, 0x2B},
        {"Ctrl+^", {SDL_SCANCODE_6, kCtrl | kShift, '6'}, 0x1E, 0x07},
        {"Ctrl+_", {SDL_SCANCODE_MINUS, kCtrl | kShift, '-'}, 0x1F, 0x0C},
        {"Ctrl+B", {SDL_SCANCODE_B, kCtrl, 'b'}, 2, 0x30},
        {"Ctrl+F", {SDL_SCANCODE_F, kCtrl, 'f'}, 6, 0x21},
        {"Ctrl+K", {SDL_SCANCODE_K, kCtrl, 'k'}, 11, 0x25},
        {"Ctrl+N", {SDL_SCANCODE_N, kCtrl, 'n'}, 14, 0x31},
        {"Ctrl+E", {SDL_SCANCODE_E, kCtrl, 'e'}, 5, 0x12},
        {"Ctrl+U", {SDL_SCANCODE_U, kCtrl, 'u'}, 21, 0x16},
        {"Ctrl+R", {SDL_SCANCODE_R, kCtrl, 'r'}, 18, 0x13},
        {"Ctrl+T", {SDL_SCANCODE_T, kCtrl, 't'}, 20, 0x14},
        {"Ctrl+C", {SDL_SCANCODE_C, kCtrl, 'c'}, 3, 0x2E},
        {"Ctrl+J", {SDL_SCANCODE_J, kCtrl, 'j'}, 10, 0x24},
        {"Ctrl+L", {SDL_SCANCODE_L, kCtrl, 'l'}, 12, 0x26},
        {"Ctrl+G", {SDL_SCANCODE_G, kCtrl, 'g'}, 7, 0x22},
        {"Ctrl+H", {SDL_SCANCODE_H, kCtrl, 'h'}, 8, 0x23},
        {"Ctrl+M", {SDL_SCANCODE_M, kCtrl, 'm'}, 13, 0x32},
        {"Ctrl+Break", {SDL_SCANCODE_PAUSE, kCtrl, SDLK_PAUSE}, 0, 0},
        // Keys the key poll discards, which still reach the keyboard buffer.
        {"Alt+Backspace", {SDL_SCANCODE_BACKSPACE, kAlt, SDLK_BACKSPACE}, 0, 0x0E},
        {"keypad 5", {SDL_SCANCODE_KP_5, kNone, SDLK_KP_5}, 0, 0x4C},
        {"Ctrl+Up", {SDL_SCANCODE_UP, kCtrl, SDLK_UP}, 0xE0, 0x8D},
        {"Alt+Left", {SDL_SCANCODE_LEFT, kAlt, SDLK_LEFT}, 0, 0x9B},
    });

    // Alt with every letter and digit, and the function keys with each modifier.
    std::vector<Case> ranges;
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int firsts[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; rows[r][i]; ++i) {
            const char letter = rows[r][i];
            const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a'));
            ranges.push_back({"Alt+letter", {scancode, kAlt, letter, nullptr}, 0, firsts[r] + i});
            // X11 sends the letter's text along with Alt; it is not a key.
            ranges.push_back(
                {"Alt+letter with text", {scancode, kAlt, letter, "x"}, 0, firsts[r] + i});
        }
    const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int d = 0; d < 10; ++d) {
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + d);
        const SDL_Keycode sym = digits[d][0];
        ranges.push_back({"Alt+digit", {scancode, kAlt, sym}, 0, 0x78 + d});
        ranges.push_back({"digit", {scancode, kNone, sym, digits[d]}, digits[d][0], 0x02 + d});
    }
    for (int f = 0; f < 10; ++f) {
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + f);
        ranges.push_back({"F", {scancode, kNone, SDLK_F1 + f}, 0, 0x3B + f});
        ranges.push_back({"Shift+F", {scancode, kShift, SDLK_F1 + f}, 0, 0x54 + f});
        ranges.push_back({"Ctrl+F", {scancode, kCtrl, SDLK_F1 + f}, 0, 0x5E + f});
        ranges.push_back({"Alt+F", {scancode, kAlt, SDLK_F1 + f}, 0, 0x68 + f});
    }
    const int f11[] = {0x85, 0x87, 0x89, 0x8B}, f12[] = {0x86, 0x88, 0x8A, 0x8C};
    const std::uint16_t mods[] = {kNone, kShift, kCtrl, kAlt};
    for (int m = 0; m < 4; ++m) {
        ranges.push_back({"F11", {SDL_SCANCODE_F11, mods[m], SDLK_F11}, 0, f11[m]});
        ranges.push_back({"F12", {SDL_SCANCODE_F12, mods[m], SDLK_F12}, 0, f12[m]});
    }
    expectCases(ranges);
}

// Characters come from the user's layout; scan codes from the key's place.
TEST(WindowKeys, LayoutCharacters) {
    expectCases({
        {"a", {SDL_SCANCODE_A, kNone, 'a', "a"}, 'a', 0x1E},
        {"Shift+a", {SDL_SCANCODE_A, kShift, 'a', "A"}, 'A', 0x1E},
        {"Shift+1", {SDL_SCANCODE_1, kShift, '1', "!"}, '!', 0x02},
        // A German layout: z on the key in the place of Y, and umlauts.
        {"German z", {SDL_SCANCODE_Y, kNone, 'z', "z"}, 'z', 0x15},
        {"German Ctrl+Z", {SDL_SCANCODE_Y, kCtrl, 'z'}, 0x1A, 0x15},
        {"German Alt+Z", {SDL_SCANCODE_Y, kAlt, 'z'}, 0, 0x2C},
        {"German a-umlaut", {SDL_SCANCODE_APOSTROPHE, kNone, 0xE4, "\xC3\xA4"}, 0x84, 0x28},
        {"German AltGr+Q", {SDL_SCANCODE_Q, kAltGr, 'q', "@"}, '@', 0x10},
        {"German < key", {SDL_SCANCODE_NONUSBACKSLASH, kNone, '<', "<"}, '<', 0x56},
        // Right Alt is Alt where the layout types nothing with it.
        {"US right Alt+X", {SDL_SCANCODE_X, kAltGr, 'x'}, 0, 0x2D},
        // Num Lock makes the keypad type digits, with the keys' own scan codes.
        {"Num Lock keypad 7", {SDL_SCANCODE_KP_7, kNum, SDLK_KP_7, "7"}, '7', 0x47},
        {"Num Lock Shift+keypad 7", {SDL_SCANCODE_KP_7, kNum | kShift, SDLK_KP_7}, 0, 0x47},
        {"keypad minus", {SDL_SCANCODE_KP_MINUS, kNum, SDLK_KP_MINUS, "-"}, '-', 0x4A},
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
