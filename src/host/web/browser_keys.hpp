#pragma once
// The page's key events turned into the keyboard BIOS's key presses.

#include <optional>
#include <string_view>

#include "host/key_map.hpp"
#include "pc/keyboard_bios.hpp"

namespace host::web {

// The browser's `code` names for the PC's keys.
KeyMap<std::string_view> browserKeyMap();

// A key going down on the page, as the browser's keyboard event gives it:
// `code` names the physical key ("KeyA", "Numpad7", "ArrowLeft"), `key` is
// what the user's layout types with it ("a", "@", "Dead") or the key's name
// ("Enter", "F1").
struct BrowserKey {
    std::string_view code;
    std::string_view key;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool altGraph = false;  // the layout's third level is held
    bool numLock = false;
};

// What the keyboard BIOS stores for a key on the page, as the window stores
// it for the same key: the scan code is the physical key's, the character is
// the layout's; nothing for keys the PC has no code for (a lone Shift, a dead
// key, a character outside the PC's character set).
std::optional<pc::KeyPress> biosKeyForBrowser(const BrowserKey& key);

}  // namespace host::web
