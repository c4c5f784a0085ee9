#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string_view>

#include "pc/pc.hpp"
#include "runtime/numeric/numeric.hpp"

namespace runtime {

using ProgramEntry = void (*)();

// Runs a program on the PC: the program start, the entry, and whichever way
// it ends. Returns the exit status (also left in the PC's DOS state).
int runProgram(pc::Pc& pc, ProgramEntry entry);

// The first statement of the program: blanks the text screen, homes the
// cursor, and marks the screen as used.
void clearScreen();

// One array's storage: a zero-filled block of element size x count bytes.
struct ArrayDescriptor {
    std::unique_ptr<std::byte[]> block;
    numeric::Integer lowerBound = 0;
    std::int32_t count = 0;
    numeric::Integer elementSize = 0;
    bool allocated() const { return block != nullptr; }
};

void allocateArray(numeric::Integer lowerBound, numeric::Integer upperBound,
                   numeric::Integer elementSize, ArrayDescriptor& array,
                   const std::source_location& site = std::source_location::current());

// An array of trivially copyable elements over a descriptor.
template <typename T>
class Array {
  public:
    ArrayDescriptor& descriptor() { return descriptor_; }
    T& operator[](numeric::Integer i) {
        return data()[static_cast<std::ptrdiff_t>(i) - descriptor_.lowerBound];
    }
    T* data() { return reinterpret_cast<T*>(descriptor_.block.get()); }

  private:
    ArrayDescriptor descriptor_;
};

// Ends the program normally, with exit status 0.
[[noreturn]] void endProgram();

// The common end of every way out: the key wait after an error or a break
// when a person is at the console, the display restore, the exit status.
[[noreturn]] void terminateProgram(int exitStatus);

// The user closed the display: end at once, without any key wait.
void endIfHostQuit();

// Ctrl+C or Ctrl+Break at the line editor.
[[noreturn]] void reportBreak();

// The exit status after the start has failed.
inline constexpr int kStartFailureStatus = 255;

// A fatal message of the program start ("Far heap corrupt", say): no number,
// no location, no key wait, and the display is left as it is.
[[noreturn]] void reportFatalStartError(std::string_view message);

// A system fault of the start, as its code ("R6000") and its text
// ("- stack overflow"); no key wait.
[[noreturn]] void reportSystemFault(std::string_view code, std::string_view text);

// Writes through DOS standard output: to the display's character output when
// standard output is the display, else as bytes. "\n" is written as CR LF.
void writeStandardOutput(std::string_view text);

// Whether the program start selected the software arithmetic.
bool softwareArithmeticRequested();

}  // namespace runtime
