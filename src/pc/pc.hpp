#pragma once
// The whole emulated machine the run-time drives, and the host it is attached to.

#include "pc/dos.hpp"
#include "pc/host.hpp"
#include "pc/keyboard_bios.hpp"
#include "pc/vga.hpp"

namespace pc {

// The whole emulated machine the run-time drives.
struct Pc {
    Vga vga;
    KeyboardBios keyboard;
    Dos dos;

    Pc() = default;
    // The host is the PC's own until another is attached, so a copy must not
    // keep pointing at the original's.
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    Host& host() { return *host_; }
    const Host& host() const { return *host_; }
    void attach(Host& host) { host_ = &host; }
    void detach() { host_ = &none_; }

  private:
    NoHost none_;
    Host* host_ = &none_;
};

}  // namespace pc
