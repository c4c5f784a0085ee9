#pragma once
// Program start, array storage, the termination sequence and the error report.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>

#include "pc/pc.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/line_editor.hpp"
#include "runtime/errors.hpp"
#include "runtime/numeric/numeric.hpp"

namespace runtime {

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

namespace lifecycle {

// The program's start and its end, whichever way it comes: the end of the
// program, a run-time error, a break, the end of redirected input or the
// display closed. The services only throw (errors.hpp); this catches, reports,
// waits for a key when a person is at the console, restores the display and
// leaves the exit status.
class Lifecycle {
  public:
    Lifecycle(console::Console& console, console::LineEditor& editor)
        : console_(console), editor_(editor) {}

    // Runs `body` between the program start and the end. The body is told
    // whether the start asked for the software arithmetic. Returns the exit
    // status, also left in the PC's DOS state.
    int run(const std::function<void(bool softwareArithmetic)>& body);

    // The first statement of the program: blanks the text screen, homes the
    // cursor, and marks the screen as used.
    void clearScreen();

  private:
    struct DisplayAtStart {
        std::uint8_t biosMode = pc::kBiosText80;
        int columns = 80;
        int rows = 25;
        pc::CursorShape cursorShape = pc::CursorShape::underline;
    };

    bool startNumericSettings();
    int terminate(const EndRequest& request);
    int terminate(const RuntimeError& error);
    // The common end: the key wait after an error or a break when a person
    // is at the console, the display restore, the exit status.
    int finish(int exitStatus, bool keyWait);
    void keyWait();
    void restoreDisplay();

    console::Console& console_;
    console::LineEditor& editor_;
    bool screenUsed_ = false;
    DisplayAtStart display_;
};

}  // namespace lifecycle
}  // namespace runtime
