#pragma once
// One program's run-time on one PC: every service, and all the state they keep.

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "pc/pc.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/line_editor.hpp"
#include "runtime/console/prompt.hpp"
#include "runtime/display/display.hpp"
#include "runtime/errors.hpp"
#include "runtime/keyboard/keyboard.hpp"
#include "runtime/lifecycle/lifecycle.hpp"
#include "runtime/numeric/numeric.hpp"
#include "runtime/random/random.hpp"

namespace runtime {

class Runtime;
using ProgramEntry = void (*)(Runtime&);

// The run-time of one program on one PC: the services the program calls, and
// all the state they keep (the console with its cursors, the line editor,
// the random source, what the start recorded for the end, the arithmetic
// chosen). Nothing of it lives anywhere else, so two programs on two PCs can
// run in one process side by side. The launcher makes one; the program
// reaches everything through it.
class Runtime {
  public:
    explicit Runtime(pc::Pc& pc)
        : pc_(pc), console_(pc), editor_(console_), lifecycle_(console_, editor_) {}
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs the program: the program start, the entry, and whichever way it
    // ends. Returns the exit status (also left in the PC's DOS state).
    int run(ProgramEntry entry) {
        random_ = Random{};
        return lifecycle_.run([&](bool software) {
            softwareRequested_ = software;
            entry(*this);
        });
    }

    // ---- the services

    numeric::Integer promptNumber(std::string_view prompt, const std::source_location& site =
                                                               std::source_location::current()) {
        return console::promptNumber(console_, editor_, softwareArithmetic(), prompt, site);
    }
    void printLine(std::string_view text) { console_.printLine(text); }
    void clearScreen() { lifecycle_.clearScreen(); }

    void setScreenMode(numeric::Integer mode,
                       const std::source_location& site = std::source_location::current()) {
        display::setScreenMode(pc_.vga, console_, mode, site);
    }
    void plotPixel(numeric::Integer x, numeric::Integer y, numeric::Integer colour,
                   const std::source_location& site = std::source_location::current()) {
        display::plotPixel(pc_.vga, x, y, colour, site);
    }
    // For the plots of one frame, with the mode checked once.
    display::FramePlotter framePlotter() { return display::FramePlotter(pc_.vga); }
    void writePaletteData(std::uint8_t value) { display::writePaletteData(pc_.vga, value); }

    std::string pollKey() { return keyboard::pollKey(pc_); }

    numeric::Real nextRandom() { return random_.next(); }

    void allocateArray(numeric::Integer lowerBound, numeric::Integer upperBound,
                       numeric::Integer elementSize, ArrayDescriptor& array,
                       const std::source_location& site = std::source_location::current()) {
        runtime::allocateArray(lowerBound, upperBound, elementSize, array, site);
    }

    [[noreturn]] void endProgram() { runtime::endProgram(); }

    // Whether the start asked for the software arithmetic (NO87=).
    bool softwareArithmeticRequested() const { return softwareRequested_; }
    // Whether it computes: requested, or the only one the host has.
    bool softwareArithmetic() const { return softwareRequested_ || !numeric::kHardwareExtended; }

    // ---- the parts

    pc::Pc& pc() { return pc_; }
    console::Console& console() { return console_; }
    console::LineEditor& lineEditor() { return editor_; }
    Random& random() { return random_; }

  private:
    pc::Pc& pc_;
    console::Console console_;
    console::LineEditor editor_;
    lifecycle::Lifecycle lifecycle_;
    Random random_;
    bool softwareRequested_ = false;
};

}  // namespace runtime
