/*
 * Turns SDL key and text events into BIOS key presses and two window actions. A key going down is
 * looked up by its position, then either gives its press at once, asks for an action, or waits in
 * pending_ for the text the layout makes of it. Events must be fed in the order they came, because
 * text is matched to the key just before it. Any event other than text or text editing settles
 * what is waiting, and endOfBatch does the same when called directly.
 */
#include "host/window/sdl_keys.hpp"

#include "host/cp437.hpp"
#include "host/utf8.hpp"
#include "pc/key_table.hpp"

namespace host::window {
namespace {

using K = pc::PhysicalKey;

// Scancodes name positions on the keyboard, so this table holds for every layout. Two scancodes
// may share one key, as both backslash entries do; a scancode missing here makes its key do
// nothing.
constexpr KeyCode<SDL_Scancode> kKeys[] = {
    {SDL_SCANCODE_A, K::a},
    {SDL_SCANCODE_B, K::b},
    {SDL_SCANCODE_C, K::c},
    {SDL_SCANCODE_D, K::d},
    {SDL_SCANCODE_E, K::e},
    {SDL_SCANCODE_F, K::f},
    {SDL_SCANCODE_G, K::g},
    {SDL_SCANCODE_H, K::h},
    {SDL_SCANCODE_I, K::i},
    {SDL_SCANCODE_J, K::j},
    {SDL_SCANCODE_K, K::k},
    {SDL_SCANCODE_L, K::l},
    {SDL_SCANCODE_M, K::m},
    {SDL_SCANCODE_N, K::n},
    {SDL_SCANCODE_O, K::o},
    {SDL_SCANCODE_P, K::p},
    {SDL_SCANCODE_Q, K::q},
    {SDL_SCANCODE_R, K::r},
    {SDL_SCANCODE_S, K::s},
    {SDL_SCANCODE_T, K::t},
    {SDL_SCANCODE_U, K::u},
    {SDL_SCANCODE_V, K::v},
    {SDL_SCANCODE_W, K::w},
    {SDL_SCANCODE_X, K::x},
    {SDL_SCANCODE_Y, K::y},
    {SDL_SCANCODE_Z, K::z},
    {SDL_SCANCODE_1, K::digit1},
    {SDL_SCANCODE_2, K::digit2},
    {SDL_SCANCODE_3, K::digit3},
    {SDL_SCANCODE_4, K::digit4},
    {SDL_SCANCODE_5, K::digit5},
    {SDL_SCANCODE_6, K::digit6},
    {SDL_SCANCODE_7, K::digit7},
    {SDL_SCANCODE_8, K::digit8},
    {SDL_SCANCODE_9, K::digit9},
    {SDL_SCANCODE_0, K::digit0},
    {SDL_SCANCODE_MINUS, K::minus},
    {SDL_SCANCODE_EQUALS, K::equals},
    {SDL_SCANCODE_LEFTBRACKET, K::leftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, K::rightBracket},
    {SDL_SCANCODE_BACKSLASH, K::backslash},
    {SDL_SCANCODE_NONUSHASH, K::backslash},
    {SDL_SCANCODE_SEMICOLON, K::semicolon},
    {SDL_SCANCODE_APOSTROPHE, K::apostrophe},
    {SDL_SCANCODE_GRAVE, K::grave},
    {SDL_SCANCODE_COMMA, K::comma},
    {SDL_SCANCODE_PERIOD, K::period},
    {SDL_SCANCODE_SLASH, K::slash},
    {SDL_SCANCODE_NONUSBACKSLASH, K::intlBackslash},
    {SDL_SCANCODE_SPACE, K::space},
    {SDL_SCANCODE_RETURN, K::enter},
    {SDL_SCANCODE_ESCAPE, K::escape},
    {SDL_SCANCODE_BACKSPACE, K::backspace},
    {SDL_SCANCODE_TAB, K::tab},
    {SDL_SCANCODE_F1, K::f1},
    {SDL_SCANCODE_F2, K::f2},
    {SDL_SCANCODE_F3, K::f3},
    {SDL_SCANCODE_F4, K::f4},
    {SDL_SCANCODE_F5, K::f5},
    {SDL_SCANCODE_F6, K::f6},
    {SDL_SCANCODE_F7, K::f7},
    {SDL_SCANCODE_F8, K::f8},
    {SDL_SCANCODE_F9, K::f9},
    {SDL_SCANCODE_F10, K::f10},
    {SDL_SCANCODE_F11, K::f11},
    {SDL_SCANCODE_F12, K::f12},
    {SDL_SCANCODE_INSERT, K::insert},
    {SDL_SCANCODE_DELETE, K::del},
    {SDL_SCANCODE_HOME, K::home},
    {SDL_SCANCODE_END, K::end},
    {SDL_SCANCODE_PAGEUP, K::pageUp},
    {SDL_SCANCODE_PAGEDOWN, K::pageDown},
    {SDL_SCANCODE_UP, K::up},
    {SDL_SCANCODE_DOWN, K::down},
    {SDL_SCANCODE_LEFT, K::left},
    {SDL_SCANCODE_RIGHT, K::right},
    {SDL_SCANCODE_KP_DIVIDE, K::keypadSlash},
    {SDL_SCANCODE_KP_ENTER, K::keypadEnter},
    {SDL_SCANCODE_KP_MULTIPLY, K::keypadMultiply},
    {SDL_SCANCODE_KP_MINUS, K::keypadMinus},
    {SDL_SCANCODE_KP_PLUS, K::keypadPlus},
    {SDL_SCANCODE_KP_7, K::keypad7},
    {SDL_SCANCODE_KP_8, K::keypad8},
    {SDL_SCANCODE_KP_9, K::keypad9},
    {SDL_SCANCODE_KP_4, K::keypad4},
    {SDL_SCANCODE_KP_5, K::keypad5},
    {SDL_SCANCODE_KP_6, K::keypad6},
    {SDL_SCANCODE_KP_1, K::keypad1},
    {SDL_SCANCODE_KP_2, K::keypad2},
    {SDL_SCANCODE_KP_3, K::keypad3},
    {SDL_SCANCODE_KP_0, K::keypad0},
    {SDL_SCANCODE_KP_PERIOD, K::keypadDecimal},
    {SDL_SCANCODE_PAUSE, K::pause},
    {SDL_SCANCODE_PRINTSCREEN, K::printScreen},
};

// The character SDL's key code stands for, in the PC's character set; 0 for
// the codes of keys without one.
std::uint8_t layoutCharacter(SDL_Keycode key) {
    // SDL sets the mask bit in key codes that stand for no character, such as F1 or the arrows,
    // while the code for A is plain 97 and passes.
    if (key <= 0 || (key & SDLK_SCANCODE_MASK) != 0) return 0;
    const int code = unicodeToCp437(static_cast<char32_t>(key));
    return code > 0 ? static_cast<std::uint8_t>(code) : 0;
}

// What a key going down in the window means.
struct KeyDown {
    enum class Kind { ignore, press, awaitText, toggleFullscreen, screenshot };
    Kind kind = Kind::ignore;
    pc::KeyPress press;
    pc::PhysicalKey key = K::space;  // awaitText: the key whose text is to come
    // Set only when right Alt is held: the press to send if no text arrives.
    std::optional<pc::KeyPress> withoutText;
};

KeyDown only(KeyDown::Kind kind) {
    KeyDown down;
    down.kind = kind;
    return down;
}

// An empty key becomes a default KeyDown, whose kind is ignore, so combinations without a BIOS key
// fall away quietly.
KeyDown pressOf(std::optional<pc::KeyPress> key) {
    if (!key) return {};
    KeyDown down;
    down.kind = KeyDown::Kind::press;
    down.press = *key;
    return down;
}

// The order of the tests matters: the window's own keys are taken out first, then keys whose
// character the layout decides, and what remains goes straight to the BIOS lookup.
KeyDown translateKeyDown(SDL_Scancode scancode, std::uint16_t modifiers, SDL_Keycode layoutKey) {
    const auto key = physicalKeyIn(sdlKeyMap(), scancode);
    if (!key) return {};
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool leftAlt = (modifiers & KMOD_LALT) != 0;
    // Right Alt is the third level of many layouts (AltGr); it counts as
    // Alt only where the layout types nothing with it.
    const bool rightAlt = (modifiers & (KMOD_RALT | KMOD_MODE)) != 0;
    const bool alt = leftAlt || rightAlt;

    // PrtSc alone has no BIOS code; Alt+Enter has one the program discards.
    if (*key == K::printScreen && !ctrl && !alt) return only(KeyDown::Kind::screenshot);
    // With Ctrl held as well, the combination is not taken for the window and goes on as an
    // ordinary key.
    if ((*key == K::enter || *key == K::keypadEnter) && alt && !ctrl)
        return only(KeyDown::Kind::toggleFullscreen);

    const pc::NumLock numLock = (modifiers & KMOD_NUM) != 0 ? pc::NumLock::on : pc::NumLock::off;
    const std::uint8_t character = layoutCharacter(layoutKey);
    // Ctrl and left Alt combinations skip the wait for text. With right Alt the outcome is still
    // open: if the layout types @ with right Alt+Q, the text event delivers @ and the fallback is
    // dropped; if it types nothing, the fallback Alt+Q is sent.
    if (pc::physicalKeyInfo(*key).group == pc::KeyGroup::typing && !ctrl && !leftAlt) {
        KeyDown down;
        down.kind = KeyDown::Kind::awaitText;
        down.key = *key;
        if (rightAlt)
            down.withoutText =
                pc::biosKeyFor({*key, {.shift = shift, .alt = true}, character, numLock});
        return down;
    }
    // Reached by keys outside the typing group and by typing keys with Ctrl or left Alt. Right Alt
    // counts as Alt here, since no text is awaited that could tell otherwise.
    return pressOf(pc::biosKeyFor({*key, {shift, ctrl, alt}, character, numLock}));
}

// The key press for a character typed through the layout: the character in
// the display's character set with the make code of the key that typed it,
// or of the key a US layout types it with when that is not known. Nothing
// for characters outside the character set.
std::optional<pc::KeyPress> pressForText(char32_t character, std::optional<pc::PhysicalKey> key) {
    const int code = unicodeToCp437(character);
    if (code <= 0) return std::nullopt;
    const auto c = static_cast<std::uint8_t>(code);
    // No modifiers are passed, as the character already reflects the Shift or AltGr that produced
    // it.
    if (key) return pc::biosKeyFor({*key, {}, c});
    const auto typed = pc::keyStrokeForCharacter(c);
    // A character that no key stroke is known for still gets through, with make code 0.
    return pc::KeyPress{c, typed ? pc::physicalKeyInfo(typed->key).makeCode : std::uint8_t{0}};
}

}  // namespace

KeyMap<SDL_Scancode> sdlKeyMap() {
    return kKeys;
}

// Text settles the key before it, so its state is copied out and cleared first. Both members
// describe at most the latest key down and must not outlive it.
void KeyTranslator::feed(const SDL_Event& event, pc::KeyboardBios& keyboard, Actions& actions) {
    if (event.type == SDL_TEXTINPUT) {
        std::optional<pc::PhysicalKey> key;
        if (pending_) key = pending_->key;
        const bool swallow = swallowText_;
        pending_.reset();
        swallowText_ = false;
        // The key before this text has already given its press or action; passing the text on
        // would type it a second time.
        if (swallow) return;
        for (const char32_t c : utf8Characters(event.text.text)) {
            if (const auto press = pressForText(c, key)) keyboard.press(*press);
            // If one event brings "^x", the ^ takes the waiting key's make code and the x gets the
            // one found for it by pressForText.
            key.reset();  // only the first character is the key's own
        }
        return;
    }
    if (event.type == SDL_TEXTEDITING) return;  // an input method at work; its text follows
    // Comes before the new event is looked at, so a fallback still waiting from the previous key
    // is pressed ahead of this one and the order of typing is kept. A key going up settles it too.
    endOfBatch(keyboard);
    if (event.type != SDL_KEYDOWN) return;
    const SDL_Keysym& k = event.key.keysym;
    const KeyDown down = translateKeyDown(k.scancode, k.mod, k.sym);
    switch (down.kind) {
        case KeyDown::Kind::ignore:
            break;
        case KeyDown::Kind::press:
            keyboard.press(down.press);
            // Text may follow this key down although its press is already sent; the flag drops
            // that one text event.
            swallowText_ = true;
            break;
        case KeyDown::Kind::awaitText:
            pending_ = Pending{down.key, down.withoutText};
            break;
        case KeyDown::Kind::toggleFullscreen:
            // Holding the keys down repeats the event, and without this test the window would flip
            // back and forth. The text is swallowed for repeats as well.
            if (!event.key.repeat) actions.toggleFullscreen = true;
            swallowText_ = true;
            break;
        case KeyDown::Kind::screenshot:
            if (!event.key.repeat) actions.screenshot = true;
            break;
    }
}

// A waiting key without a fallback is simply dropped, as no text came for it. Clearing both
// members makes a second call harmless and keeps an old swallow flag from eating text that belongs
// to a later key.
void KeyTranslator::endOfBatch(pc::KeyboardBios& keyboard) {
    if (pending_ && pending_->withoutText) keyboard.press(*pending_->withoutText);
    pending_.reset();
    swallowText_ = false;
}

}  // namespace host::window
