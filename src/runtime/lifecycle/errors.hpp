#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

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

// Thrown to unwind to the launcher once the termination sequence has run.
struct ProgramEnded {
    int exitStatus;
};

// Thrown to the local error trap (the number prompt's conversion).
struct TrappedError {
    ErrorNumber number;
};

// Raises a numbered run-time error: to the local trap when one is set, else
// reported, after which the program ends. Never returns.
[[noreturn]] void raiseRuntimeError(
    ErrorNumber number, const std::source_location& site = std::source_location::current());
[[noreturn]] void raiseRuntimeErrorAt(ErrorNumber number, CodeAddress address);

// While an instance lives, raised errors go to the trap (thrown as
// TrappedError) instead of being reported.
class LocalErrorTrap {
  public:
    LocalErrorTrap();
    ~LocalErrorTrap();
    LocalErrorTrap(const LocalErrorTrap&) = delete;
    LocalErrorTrap& operator=(const LocalErrorTrap&) = delete;

  private:
    bool previous_;
};
bool localErrorTrapSet();

}  // namespace runtime
