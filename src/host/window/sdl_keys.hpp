#pragma once
// The window's key events turned into the keyboard BIOS's key presses.

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "host/key_map.hpp"
#include "pc/keyboard_bios.hpp"
#include "pc/physical_key.hpp"

namespace host::window {

// SDL's scan codes for the PC's keys: SDL names a key by its place, as the
// PC does.
KeyMap<SDL_Scancode> sdlKeyMap();

// Turns the window's key events into what the keyboard BIOS stores, with
// Shift, Ctrl and Alt. The physical key gives the scan code; the user's
// layout gives the character. A typing key's character comes in the text
// event that SDL queues right behind its key event, with the layout, Shift,
// Caps Lock, AltGr and dead keys applied. Keys under Ctrl or Alt and keys
// without a character are stored from the key event alone.
class KeyTranslator {
  public:
    // What the window itself does with a key instead of storing it.
    struct Actions {
        bool toggleFullscreen = false;  // Alt+Enter, which the program discards anyway
        bool screenshot = false;        // PrtSc, which has no BIOS code
    };

    // One event from SDL's queue, in order.
    void feed(const SDL_Event& event, pc::KeyboardBios& keyboard, Actions& actions);
    // After the last event of a batch: a key whose text has not come has none.
    void endOfBatch(pc::KeyboardBios& keyboard);

  private:
    struct Pending {
        pc::PhysicalKey key;
        // What the key gives when the layout types nothing with it (right
        // Alt is Alt then, not the layout's third level).
        std::optional<pc::KeyPress> withoutText;
    };
    std::optional<Pending> pending_;
    // A key already stored; the text the window system sends with it (Alt+A
    // comes with an "a") is not a second key.
    bool swallowText_ = false;
};

}  // namespace host::window
