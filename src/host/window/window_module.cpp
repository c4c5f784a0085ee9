/*
 * Exports one constant table under an unmangled C name, through which openWindow is reached.
 */
#include "host/window/window_module.hpp"

namespace {

const host::window::WindowModule kModule{&host::window::openWindow};

}  // namespace

extern "C" __attribute__((visibility("default"))) const host::window::WindowModule*
starfield_window_module() {
    return &kModule;
}
