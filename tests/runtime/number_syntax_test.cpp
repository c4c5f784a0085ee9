#include "runtime/console/number_syntax.hpp"

#include <gtest/gtest.h>

#include <string>

#include "runtime/errors.hpp"

namespace {

enum class Verdict { accepted, overflow, typeMismatch, rejected };

struct Outcome {
    Verdict verdict;
    int value = 0;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    const char* names[] = {"accepted", "Overflow", "Type mismatch", "rejected"};
    out << names[static_cast<int>(o.verdict)];
    if (o.verdict == Verdict::accepted) out << " " << o.value;
    return out;
}

Outcome convertWith(std::string_view line, bool softwareArithmetic) {
    try {
        const auto value = runtime::console::convertNumber(line, softwareArithmetic);
        return value ? Outcome{Verdict::accepted, *value} : Outcome{Verdict::rejected};
    } catch (const runtime::RuntimeError& error) {
        if (error.number == runtime::kOverflow) return {Verdict::overflow};
        if (error.number == runtime::kTypeMismatch) return {Verdict::typeMismatch};
        ADD_FAILURE() << "unexpected error " << int(error.number) << " for " << line;
        return {Verdict::rejected};
    }
}

// Both arithmetics read every line alike.
Outcome convert(std::string_view line) {
    const Outcome coprocessor = convertWith(line, false);
    EXPECT_EQ(convertWith(line, true), coprocessor) << line;
    return coprocessor;
}

constexpr Outcome is(int value) {
    return {Verdict::accepted, value};
}
constexpr Outcome kOverflow{Verdict::overflow};
constexpr Outcome kMismatch{Verdict::typeMismatch};
constexpr Outcome kRejected{Verdict::rejected};

TEST(NumberSyntax, Table) {
    using namespace std::literals;
    struct Case {
        std::string_view line;
        Outcome expected;
    };
    const Case cases[] = {
        // Nothing but blanks, a sign or a point reads as 0.
        {"", is(0)},
        {" \t", is(0)},
        {"+", is(0)},
        {"-", is(0)},
        {".", is(0)},
        {"-.", is(0)},
        // Blanks around and inside a decimal number.
        {"  +12  ", is(12)},
        {"\n\t12\n", is(12)},
        {"1 760", is(1760)},
        {"- 5", is(-5)},
        {"1 . 5 E 1", is(15)},
        {"5 %", is(5)},
        // The Integer range taken exactly, and rounding with ties to even.
        {"-32768", is(-32768)},
        {"32767", is(32767)},
        {"32768", kOverflow},
        {"-32769", kOverflow},
        {"000000000000000000000000000012", is(12)},
        {"1.5", is(2)},
        {"2.5", is(2)},
        {"-2.5", is(-2)},
        {"0.5", is(0)},
        {"-0.5", is(0)},
        {"3.5", is(4)},
        {"32767.4", is(32767)},
        {"32767.5", kOverflow},
        {"-32768.5", is(-32768)},
        {"-32768.6", kOverflow},
        // Exponents.
        {"1E3", is(1000)},
        {"1d2", is(100)},
        {"1E", is(1)},
        {"1e+", is(1)},
        {"25E-1", is(2)},
        {"1.5D+1", is(15)},
        {"1E-2", is(0)},
        {"1E400", kOverflow},
        {"1E-400", is(0)},
        {"0E99999999999999999999", is(0)},
        {"1E99999999999999999999", kOverflow},
        {".00000000000000000000000000000000000000001E41", is(1)},
        // Hexadecimal and octal: 16-bit, then 32-bit two's complement.
        {"&H10", is(16)},
        {"&h7fff", is(32767)},
        {"&HFFFF", is(-1)},
        {"&H8000", is(-32768)},
        {"&O17", is(15)},
        {"&o17", is(15)},
        {"&17", is(15)},
        {"&", is(0)},
        {"&H", is(0)},
        {"&H10000", kOverflow},
        {"&HFFFFFFFF", is(-1)},
        {"&HFFFF8000", is(-32768)},
        {"&HFFFF7FFF", kOverflow},
        {"&H100000000", kOverflow},
        {"&O37777777777", is(-1)},
        {"&O777777", kOverflow},
        {" &HaB ", is(171)},
        {"&H 1", kRejected},
        {"&H1G", kRejected},
        {"&O8", kRejected},
        {"&8", kRejected},
        // Type marks.
        {"5%", is(5)},
        {"5!", is(5)},
        {"5#", is(5)},
        {"5&", is(5)},
        {"%", is(0)},
        {"40000%", kMismatch},
        {"5.5%", kMismatch},
        {"1E2%", kMismatch},
        {"&H10000%", kMismatch},
        {"&HFFFF%", is(-1)},
        {"&HFFFF&", kOverflow},
        {"&HFFFFFFFF&", is(-1)},
        {"&&", kMismatch},
        {"&H&", kMismatch},
        {"40000&", kOverflow},
        {"2147483648&", kMismatch},
        {"5.0&", kMismatch},
        {"1E400#", kOverflow},
        {"5%%", kRejected},
        // Anything after the number rejects the line without a message; an
        // overflow is found first.
        {"5,6", kRejected},
        {"12abc", kRejected},
        {"abc", kRejected},
        {"5 x", kRejected},
        {"1.2.3", kRejected},
        {"--5", kRejected},
        {"1E2.5", kRejected},
        {"99999x", kOverflow},
        {"5\0"sv, kRejected},
        // Only 18 significant digits count; the rest give the size alone. A
        // correctly rounded reading gives 4, 32768 (Overflow) and 32767.
        {"3.499999999999999778", is(3)},
        {"32767.49999999999819", is(32767)},
        {"3276700000000000000000E-17", is(32767)},
        {"1234567890123456789012", kOverflow},
        // The value is rounded to double before it is rounded to an Integer:
        // the extended value alone would give 3 and 32765.
        {"3.4999999999999999999", is(4)},
        {"32765.49999999999999", is(32766)},
    };
    for (const Case& c : cases) EXPECT_EQ(convert(c.line), c.expected) << '"' << c.line << '"';
}

}  // namespace
