#pragma once
// Every ending of a run as an exception: numbered run-time errors, the end request, the break.

#include <cstdint>
#include <source_location>
#include <string_view>

namespace pc {
struct Pc;
}

namespace runtime {

using ErrorNumber = std::uint8_t;

inline constexpr ErrorNumber kIllegalFunctionCall = 5;
inline constexpr ErrorNumber kOverflow = 6;
inline constexpr ErrorNumber kOutOfMemory = 7;
inline constexpr ErrorNumber kSubscriptOutOfRange = 9;
inline constexpr ErrorNumber kDuplicateDefinition = 10;
inline constexpr ErrorNumber kDivisionByZero = 11;
inline constexpr ErrorNumber kTypeMismatch = 13;
inline constexpr ErrorNumber kInputPastEndOfFile = 62;

// The message of an error number; "Unprintable error" for numbers without one.
std::string_view errorText(ErrorNumber number);

// Where the starfield logic called the service that failed, as the report
// shows it: a segment and an offset. Each call site in the source gets its own
// fixed pair.
struct CodeAddress {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};
CodeAddress codeAddressOf(const std::source_location& site);
// The address reported for an arithmetic fault inside an expression of the
// logic's own code, which has no service call to point at.
CodeAddress arithmeticFaultAddress();

// Every way a run ends before its entry returns is one of these two
// exceptions. The services only throw them; the program start catches them
// and runs the termination sequence, so no service needs to know how the
// program ends, and the number prompt can catch its conversion's errors
// without any state of its own.

// A numbered run-time error, not yet reported.
struct RuntimeError {
    ErrorNumber number;
    CodeAddress address;
};

// The program asked to end, or its user did.
struct EndRequest {
    enum class Cause {
        end,       // endProgram, or redirected input ended at the key poll
        breakKey,  // Ctrl+C or Ctrl+Break at the line editor
        hostQuit,  // the display was closed: no key wait
    };
    Cause cause;
};

[[noreturn]] void raiseRuntimeError(
    ErrorNumber number, const std::source_location& site = std::source_location::current());
[[noreturn]] void raiseRuntimeErrorAt(ErrorNumber number, CodeAddress address);

// Ends the program normally, with exit status 0.
[[noreturn]] void endProgram();

// The user closed the display: end at once, without any key wait.
void endIfHostQuit(const pc::Pc& pc);

}  // namespace runtime
