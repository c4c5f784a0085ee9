// The number syntax over any line: a value or one of the prompt's two
// rejections, plain integers read as themselves, and the same answer from
// both arithmetics.
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_check.hpp"
#include "runtime/console/number_syntax.hpp"
#include "runtime/errors.hpp"
#include "support/number_properties.hpp"

namespace {

// The value, or the run-time error's number as a negative one.
long outcome(const std::string& line, bool software) {
    try {
        const std::optional<numeric::Integer> value =
            runtime::console::convertNumber(line, software);
        return value ? *value : 100000;
    } catch (const runtime::RuntimeError& error) {
        fuzzing::check(error.number == runtime::kOverflow || error.number == runtime::kTypeMismatch,
                       "only Overflow and Type mismatch reject a number");
        return -error.number;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 255) return 0;  // the editor gives no longer line
    const std::string line(reinterpret_cast<const char*>(data), size);
    const long software = outcome(line, true);
#if STARFIELD_HARDWARE_EXTENDED
    fuzzing::check(outcome(line, false) == software, "both arithmetics read the line alike");
#endif
    if (const std::optional<long> plain = testing_support::plainIntegerValue(line)) {
        const bool fits = *plain >= -32768 && *plain <= 32767;
        fuzzing::check(fits ? software == *plain : software == -runtime::kOverflow,
                       "a plain integer reads as itself, or overflows");
    }
    return 0;
}
