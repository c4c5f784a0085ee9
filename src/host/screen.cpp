/*
 * Supplies RunEnd's default last text screen by calling finalScreenText.
 */
#include "host/screen.hpp"

#include "host/final_screen.hpp"

namespace host {

std::string RunEnd::lastTextScreen(const pc::Vga& vga) const {
    return finalScreenText(vga);
}

}  // namespace host
