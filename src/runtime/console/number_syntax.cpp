#include "runtime/console/number_syntax.hpp"

#include <algorithm>
#include <cstdint>

#include "runtime/errors.hpp"

namespace runtime::console {
namespace {

using numeric::Integer;

constexpr int kSignificantDigits = 18;
// Beyond these decimal exponents a non-zero number is certainly above the
// largest double or certainly rounds to zero, so the power of ten is never
// taken there (it would not fit the extended range either).
constexpr int kOverflowExponent = 400;
constexpr int kExponentLimit = 100000;  // typed exponents saturate here
constexpr std::int64_t kWholeLimit = std::int64_t{1} << 40;

bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // The next character, or -1 at the end of the line.
    int peek() const { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1; }
    void advance() { ++at_; }
    bool take(char c) {
        if (peek() != static_cast<unsigned char>(c)) return false;
        advance();
        return true;
    }
    void skipBlanks() {
        while (isBlank(peek())) advance();
    }
    bool atEnd() const { return at_ >= text_.size(); }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

enum class Mark { none, integer, longInteger };

// "!" and "#" ask for a real, which every number already is on its way to
// an Integer, so only "%" and "&" have an effect.
Mark takeMark(Scanner& in) {
    switch (in.peek()) {
        case '!':
        case '#':
            in.advance();
            return Mark::none;
        case '%':
            in.advance();
            return Mark::integer;
        case '&':
            in.advance();
            return Mark::longInteger;
        default:
            return Mark::none;
    }
}

bool endsHere(Scanner& in) {
    in.skipBlanks();
    return in.atEnd();
}

int digitValue(int c, int base) {
    int value = 99;
    if (isDigit(c))
        value = c - '0';
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    return value < base ? value : -1;
}

// After "&": a hexadecimal or octal number, no blanks inside.
std::optional<Integer> basedNumber(Scanner& in) {
    int base = 8;
    if (in.peek() == 'H' || in.peek() == 'h') {
        base = 16;
        in.advance();
    } else if (in.peek() == 'O' || in.peek() == 'o') {
        in.advance();
    }
    std::uint64_t value = 0;
    bool digits = false;
    for (int d; (d = digitValue(in.peek(), base)) >= 0; in.advance()) {
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFFu) raiseRuntimeError(kOverflow);
        digits = true;
    }
    const Mark mark = takeMark(in);
    if (mark == Mark::integer && value > 0xFFFF) raiseRuntimeError(kTypeMismatch);
    if (mark == Mark::longInteger && !digits) raiseRuntimeError(kTypeMismatch);

    std::int32_t number = 0;
    if (mark == Mark::longInteger || value > 0xFFFF)
        number = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    else
        number = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    if (number < -32768 || number > 32767) raiseRuntimeError(kOverflow);
    if (!endsHere(in)) return std::nullopt;
    return static_cast<Integer>(number);
}

struct Decimal {
    bool negative = false;
    bool digits = false;
    bool point = false;
    bool exponent = false;
    // The first significant digits, and the power of ten that scales them.
    std::uint64_t mantissa = 0;
    int significant = 0;
    int scale = 0;
    // The digits before the point as a whole number, saturated far beyond
    // the 32-bit range; only read for numbers without point and exponent.
    std::int64_t whole = 0;
    int exponentValue = 0;

    std::int64_t signedWhole() const { return negative ? -whole : whole; }
    bool exactInteger() const {
        return !point && !exponent && signedWhole() >= -32768 && signedWhole() <= 32767;
    }

    void takeDigit(int d) {
        digits = true;
        if (!point) whole = std::min(whole * 10 + d, kWholeLimit);
        const bool leadingZero = significant == 0 && d == 0;
        if (significant < kSignificantDigits) {
            if (!leadingZero) {
                mantissa = mantissa * 10 + static_cast<unsigned>(d);
                ++significant;
            }
            if (point) --scale;
        } else if (!point) {
            ++scale;  // a digit beyond the significant ones still counts for the size
        }
    }
};

// The exponent after "E" or "D": an optional sign and digits, blanks allowed.
int exponentPart(Scanner& in) {
    in.skipBlanks();
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        in.advance();
    }
    int value = 0;
    for (;;) {
        in.skipBlanks();
        if (!isDigit(in.peek())) break;
        value = std::min(value * 10 + (in.peek() - '0'), kExponentLimit);
        in.advance();
    }
    return negative ? -value : value;
}

Decimal scanDecimal(Scanner& in) {
    Decimal number;
    if (in.peek() == '+' || in.peek() == '-') {
        number.negative = in.peek() == '-';
        in.advance();
    }
    for (;;) {
        in.skipBlanks();
        const int c = in.peek();
        if (isDigit(c)) {
            number.takeDigit(c - '0');
            in.advance();
        } else if (c == '.' && !number.point) {
            number.point = true;
            in.advance();
        } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            number.exponent = true;
            in.advance();
            number.exponentValue = exponentPart(in);
            break;
        } else {
            break;
        }
    }
    return number;
}

// The significant digits scaled by their power of ten in the extended format,
// then rounded to double and from there to the nearest Integer.
template <typename Ext>
Integer realValue(const Decimal& number) {
    if (number.mantissa == 0) return 0;
    const int power = number.scale + number.exponentValue;
    if (power > kOverflowExponent) raiseRuntimeError(kOverflow);
    if (power < -kOverflowExponent) return 0;
    const Ext digits = numeric::fromInt64<Ext>(static_cast<std::int64_t>(number.mantissa));
    // Correctly rounded, and the same bits whichever arithmetic runs.
    const Ext ten = numeric::powerOfTen<Ext>(power < 0 ? -power : power);
    Ext value = power < 0 ? digits / ten : digits * ten;
    if (number.negative) value = -value;
    return numeric::roundToInt(numeric::fromDouble<Ext>(numeric::toDouble(value)));
}

std::optional<Integer> decimalNumber(Scanner& in, bool softwareArithmetic) {
    const Decimal number = scanDecimal(in);
    const Mark mark = takeMark(in);
    if (mark == Mark::integer && !number.exactInteger()) raiseRuntimeError(kTypeMismatch);
    if (mark == Mark::longInteger &&
        (!number.digits || number.point || number.exponent || number.signedWhole() < INT32_MIN ||
         number.signedWhole() > INT32_MAX))
        raiseRuntimeError(kTypeMismatch);

    const Integer value = number.exactInteger()
                              ? static_cast<Integer>(number.signedWhole())
                              : numeric::withArithmetic(softwareArithmetic, [&]<typename Ext>(Ext) {
                                    return realValue<Ext>(number);
                                });
    if (!endsHere(in)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Integer> convertNumber(std::string_view line, bool softwareArithmetic) {
    Scanner in(line);
    in.skipBlanks();
    if (in.take('&')) return basedNumber(in);
    return decimalNumber(in, softwareArithmetic);
}

}  // namespace runtime::console
