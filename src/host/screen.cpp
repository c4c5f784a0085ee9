#include "host/final_screen.hpp"
#include "host/screen.hpp"

namespace host {

std::string RunEnd::lastTextScreen(const pc::Vga& vga) const {
    return finalScreenText(vga);
}

}  // namespace host
