#include "host/window/sdl_keys.hpp"

#include "host/cp437.hpp"
#include "host/physical_key.hpp"
#include "host/utf8.hpp"
#include "pc/key_table.hpp"

namespace host::window {
namespace {

using Group = KeyGroup;
using PhysicalKey = host::PhysicalKey<SDL_Scancode>;

constexpr PhysicalKey kKeys[] = {
    {SDL_SCANCODE_A, 0x1E, false, Group::typing},
    {SDL_SCANCODE_B, 0x30, false, Group::typing},
    {SDL_SCANCODE_C, 0x2E, false, Group::typing},
    {SDL_SCANCODE_D, 0x20, false, Group::typing},
    {SDL_SCANCODE_E, 0x12, false, Group::typing},
    {SDL_SCANCODE_F, 0x21, false, Group::typing},
    {SDL_SCANCODE_G, 0x22, false, Group::typing},
    {SDL_SCANCODE_H, 0x23, false, Group::typing},
    {SDL_SCANCODE_I, 0x17, false, Group::typing},
    {SDL_SCANCODE_J, 0x24, false, Group::typing},
    {SDL_SCANCODE_K, 0x25, false, Group::typing},
    {SDL_SCANCODE_L, 0x26, false, Group::typing},
    {SDL_SCANCODE_M, 0x32, false, Group::typing},
    {SDL_SCANCODE_N, 0x31, false, Group::typing},
    {SDL_SCANCODE_O, 0x18, false, Group::typing},
    {SDL_SCANCODE_P, 0x19, false, Group::typing},
    {SDL_SCANCODE_Q, 0x10, false, Group::typing},
    {SDL_SCANCODE_R, 0x13, false, Group::typing},
    {SDL_SCANCODE_S, 0x1F, false, Group::typing},
    {SDL_SCANCODE_T, 0x14, false, Group::typing},
    {SDL_SCANCODE_U, 0x16, false, Group::typing},
    {SDL_SCANCODE_V, 0x2F, false, Group::typing},
    {SDL_SCANCODE_W, 0x11, false, Group::typing},
    {SDL_SCANCODE_X, 0x2D, false, Group::typing},
    {SDL_SCANCODE_Y, 0x15, false, Group::typing},
    {SDL_SCANCODE_Z, 0x2C, false, Group::typing},
    {SDL_SCANCODE_1, 0x02, false, Group::typing},
    {SDL_SCANCODE_2, 0x03, false, Group::typing},
    {SDL_SCANCODE_3, 0x04, false, Group::typing},
    {SDL_SCANCODE_4, 0x05, false, Group::typing},
    {SDL_SCANCODE_5, 0x06, false, Group::typing},
    {SDL_SCANCODE_6, 0x07, false, Group::typing},
    {SDL_SCANCODE_7, 0x08, false, Group::typing},
    {SDL_SCANCODE_8, 0x09, false, Group::typing},
    {SDL_SCANCODE_9, 0x0A, false, Group::typing},
    {SDL_SCANCODE_0, 0x0B, false, Group::typing},
    {SDL_SCANCODE_MINUS, 0x0C, false, Group::typing},
    {SDL_SCANCODE_EQUALS, 0x0D, false, Group::typing},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, false, Group::typing},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false, Group::typing},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false, Group::typing},
    {SDL_SCANCODE_NONUSHASH, 0x2B, false, Group::typing},
    {SDL_SCANCODE_SEMICOLON, 0x27, false, Group::typing},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false, Group::typing},
    {SDL_SCANCODE_GRAVE, 0x29, false, Group::typing},
    {SDL_SCANCODE_COMMA, 0x33, false, Group::typing},
    {SDL_SCANCODE_PERIOD, 0x34, false, Group::typing},
    {SDL_SCANCODE_SLASH, 0x35, false, Group::typing},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false, Group::typing},
    {SDL_SCANCODE_SPACE, 0x39, false, Group::other},
    {SDL_SCANCODE_RETURN, 0x1C, false, Group::other},
    {SDL_SCANCODE_ESCAPE, 0x01, false, Group::other},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false, Group::other},
    {SDL_SCANCODE_TAB, 0x0F, false, Group::other},
    {SDL_SCANCODE_F1, 0x3B, false, Group::other},
    {SDL_SCANCODE_F2, 0x3C, false, Group::other},
    {SDL_SCANCODE_F3, 0x3D, false, Group::other},
    {SDL_SCANCODE_F4, 0x3E, false, Group::other},
    {SDL_SCANCODE_F5, 0x3F, false, Group::other},
    {SDL_SCANCODE_F6, 0x40, false, Group::other},
    {SDL_SCANCODE_F7, 0x41, false, Group::other},
    {SDL_SCANCODE_F8, 0x42, false, Group::other},
    {SDL_SCANCODE_F9, 0x43, false, Group::other},
    {SDL_SCANCODE_F10, 0x44, false, Group::other},
    {SDL_SCANCODE_F11, 0x57, false, Group::other},
    {SDL_SCANCODE_F12, 0x58, false, Group::other},
    {SDL_SCANCODE_INSERT, 0x52, true, Group::other},
    {SDL_SCANCODE_DELETE, 0x53, true, Group::other},
    {SDL_SCANCODE_HOME, 0x47, true, Group::other},
    {SDL_SCANCODE_END, 0x4F, true, Group::other},
    {SDL_SCANCODE_PAGEUP, 0x49, true, Group::other},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true, Group::other},
    {SDL_SCANCODE_UP, 0x48, true, Group::other},
    {SDL_SCANCODE_DOWN, 0x50, true, Group::other},
    {SDL_SCANCODE_LEFT, 0x4B, true, Group::other},
    {SDL_SCANCODE_RIGHT, 0x4D, true, Group::other},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true, Group::other},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true, Group::other},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false, Group::other},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false, Group::other},
    {SDL_SCANCODE_KP_PLUS, 0x4E, false, Group::other},
    {SDL_SCANCODE_KP_7, 0x47, false, Group::keypad},
    {SDL_SCANCODE_KP_8, 0x48, false, Group::keypad},
    {SDL_SCANCODE_KP_9, 0x49, false, Group::keypad},
    {SDL_SCANCODE_KP_4, 0x4B, false, Group::keypad},
    {SDL_SCANCODE_KP_5, 0x4C, false, Group::keypad},
    {SDL_SCANCODE_KP_6, 0x4D, false, Group::keypad},
    {SDL_SCANCODE_KP_1, 0x4F, false, Group::keypad},
    {SDL_SCANCODE_KP_2, 0x50, false, Group::keypad},
    {SDL_SCANCODE_KP_3, 0x51, false, Group::keypad},
    {SDL_SCANCODE_KP_0, 0x52, false, Group::keypad},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false, Group::keypad},
};

const PhysicalKey* physicalKey(SDL_Scancode scancode) {
    for (const PhysicalKey& key : kKeys)
        if (key.code == scancode) return &key;
    return nullptr;
}

std::uint8_t layoutLetter(SDL_Keycode key) {
    return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key) : 0;
}

std::optional<pc::KeyPress> biosKey(const PhysicalKey& key, pc::Modifiers modifiers,
                                    SDL_Keycode layoutKey) {
    pc::KeyEvent event{key.scan, key.grey, modifiers, 0};
    if (key.group == Group::typing) {
        event.character = layoutLetter(layoutKey);
        // Alt with a letter is known only by its code, so it follows the
        // letter the layout prints on the key, not the key's place.
        if (modifiers.alt && event.character != 0)
            if (const auto us = pc::keyEventForCharacter(event.character)) event.scan = us->scan;
    }
    return pc::biosKeyFor(event);
}

// What a key going down in the window means.
struct KeyDown {
    enum class Kind { ignore, press, awaitText, toggleFullscreen, screenshot };
    Kind kind = Kind::ignore;
    pc::KeyPress press;
    std::uint8_t scan = 0;  // awaitText: the key's make code
    std::optional<pc::KeyPress> withoutText;
};

KeyDown only(KeyDown::Kind kind) {
    KeyDown down;
    down.kind = kind;
    return down;
}

KeyDown pressOf(std::optional<pc::KeyPress> key) {
    if (!key) return {};
    KeyDown down;
    down.kind = KeyDown::Kind::press;
    down.press = *key;
    return down;
}

KeyDown translateKeyDown(SDL_Scancode scancode, std::uint16_t modifiers, SDL_Keycode layoutKey) {
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool leftAlt = (modifiers & KMOD_LALT) != 0;
    // Right Alt is the third level of many layouts (AltGr); it counts as
    // Alt only where the layout types nothing with it.
    const bool rightAlt = (modifiers & (KMOD_RALT | KMOD_MODE)) != 0;
    const bool alt = leftAlt || rightAlt;

    if (scancode == SDL_SCANCODE_PRINTSCREEN) {
        if (ctrl && !alt) return pressOf(pc::biosKeyFor(pc::SpecialKey::ctrlPrintScreen));
        if (alt) return {};  // SysRq
        return only(KeyDown::Kind::screenshot);
    }
    if (scancode == SDL_SCANCODE_PAUSE) {
        if (ctrl) return pressOf(pc::biosKeyFor(pc::SpecialKey::ctrlBreak));
        return {};
    }
    if ((scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && alt && !ctrl)
        return only(KeyDown::Kind::toggleFullscreen);

    const PhysicalKey* key = physicalKey(scancode);
    if (!key) return {};

    if (key->group == Group::typing && !ctrl && !leftAlt) {
        KeyDown down;
        down.kind = KeyDown::Kind::awaitText;
        down.scan = key->scan;
        if (rightAlt) down.withoutText = biosKey(*key, {shift, false, true}, layoutKey);
        return down;
    }
    pc::Modifiers mods{shift, ctrl, alt};
    // Num Lock swaps the keypad's two levels, as the keyboard BIOS does.
    if (key->group == Group::keypad && (modifiers & KMOD_NUM) && !ctrl && !alt)
        mods.shift = !mods.shift;
    return pressOf(biosKey(*key, mods, layoutKey));
}

// The key press for a character typed through the layout: the character in
// the display's character set with the make code of the key that typed it,
// or of the key a US layout types it with when that is not known. Nothing
// for characters outside the character set.
std::optional<pc::KeyPress> pressForText(char32_t character, std::optional<std::uint8_t> scan) {
    const int code = unicodeToCp437(character);
    if (code <= 0) return std::nullopt;
    const auto c = static_cast<std::uint8_t>(code);
    if (scan) return pc::KeyPress{c, *scan};
    const auto event = pc::keyEventForCharacter(c);
    return pc::KeyPress{c, event ? event->scan : std::uint8_t{0}};
}

}  // namespace

void KeyTranslator::feed(const SDL_Event& event, pc::KeyboardBios& keyboard, Actions& actions) {
    if (event.type == SDL_TEXTINPUT) {
        std::optional<std::uint8_t> scan;
        if (pending_) scan = pending_->scan;
        const bool swallow = swallowText_;
        pending_.reset();
        swallowText_ = false;
        if (swallow) return;
        for (const char32_t c : utf8Characters(event.text.text)) {
            if (const auto key = pressForText(c, scan)) keyboard.press(*key);
            scan.reset();  // only the first character is the key's own
        }
        return;
    }
    if (event.type == SDL_TEXTEDITING) return;  // an input method at work; its text follows
    endOfBatch(keyboard);
    if (event.type != SDL_KEYDOWN) return;
    const SDL_Keysym& k = event.key.keysym;
    const KeyDown down = translateKeyDown(k.scancode, k.mod, k.sym);
    switch (down.kind) {
        case KeyDown::Kind::ignore:
            break;
        case KeyDown::Kind::press:
            keyboard.press(down.press);
            swallowText_ = true;
            break;
        case KeyDown::Kind::awaitText:
            pending_ = Pending{down.scan, down.withoutText};
            break;
        case KeyDown::Kind::toggleFullscreen:
            if (!event.key.repeat) actions.toggleFullscreen = true;
            swallowText_ = true;
            break;
        case KeyDown::Kind::screenshot:
            if (!event.key.repeat) actions.screenshot = true;
            break;
    }
}

void KeyTranslator::endOfBatch(pc::KeyboardBios& keyboard) {
    if (pending_ && pending_->withoutText) keyboard.press(*pending_->withoutText);
    pending_.reset();
    swallowText_ = false;
}

}  // namespace host::window
