#include "runtime/numeric/soft_extended.hpp"

#include <bit>
#include <cmath>
#include <utility>

namespace numeric::soft {

namespace {

using u128 = UInt128;

using layout::fromMagnitude;
using layout::kBias;
using layout::kMaxBiased;
using layout::kTopBit;
using layout::pack;

constexpr int kExponentMask = 0x7FFF;
// A significand with its explicit bit at 63 and biased exponent E is worth
// significand * 2^(E - kUnitShift); subnormals use E = 1 in that formula.
constexpr int kUnitShift = kBias + 63;

// A finite value as significand * 2^exponent, with the significand shifted so
// its top bit is set (subnormals too), so that every operation sees one shape.
struct Unpacked {
    bool negative;
    bool zero;
    int exponent;
    std::uint64_t significand;
};

Unpacked unpack(Float80 x) {
    const int biased = x.signExponent & kExponentMask;
    Unpacked p{(x.signExponent >> 15) != 0, x.significand == 0, 0, x.significand};
    if (p.zero) return p;
    const int lead = std::countl_zero(p.significand);
    p.significand <<= lead;
    p.exponent = (biased == 0 ? 1 : biased) - kUnitShift - lead;
    return p;
}

Float80 signedZero(bool negative) {
    return pack(negative, 0, 0);
}

// m / 2^shift rounded to nearest, ties to even, for the rounding points that
// move: subnormal results and integral values.
u128 roundShiftRight(u128 m, int shift) {
    if (shift <= 0) return m;
    if (shift > 128) return 0;  // m < 2^128, so below half of one unit
    const u128 half = u128{1} << (shift - 1);
    if (shift == 128) return m > half ? 1 : 0;
    u128 q = m >> shift;
    const u128 rest = m & ((u128{1} << shift) - 1);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    return q;
}

// 1 when kept bits followed by a rest of `rest` round up to nearest, ties to
// even, where `half` is half a unit of the last kept bit; else 0. Written to
// compile without a branch: which way a result rounds is as random as its
// operands, and a mispredicted branch cost more than the rest of a
// conversion.
std::uint64_t roundsUp(std::uint64_t rest, std::uint64_t half, std::uint64_t kept) {
    return rest > half - (kept & 1) ? 1 : 0;
}

int biasedOf(Float80 x) {
    return x.signExponent & kExponentMask;
}

bool signOf(Float80 x) {
    return (x.signExponent & 0x8000) != 0;
}

Float80 roundPack(bool negative, int exponent, u128 m, Fault& fault);

// Rounds high * 2^64 + low, with the top bit of high set, to 64 bits; the
// kept bits' leading one has the biased exponent `biased`. The lowest bit of
// low may stand for lost non-zero bits below it. This is the path of nearly
// every result, so the operations come here directly, with the rare results
// below the normal range passed on to roundPack.
Float80 roundNormalised(bool negative, int biased, std::uint64_t high, std::uint64_t low,
                        Fault& fault) {
    if (biased < 1) [[unlikely]]
        return roundPack(negative, biased - kUnitShift - 64, (u128{high} << 64) | low, fault);
    fault = Fault::none;
    high += roundsUp(low, kTopBit, high);
    if (high == 0) [[unlikely]] {  // rounded up to the next power of two
        high = kTopBit;
        ++biased;
    }
    if (biased >= kMaxBiased) [[unlikely]] {
        fault = Fault::overflow;
        return pack(negative, kMaxBiased, kTopBit);
    }
    return pack(negative, biased, high);
}

// Rounds m * 2^exponent (m may hold up to 128 bits, its lowest bit possibly
// standing for lost non-zero bits below it) to the extended format. The
// subnormal case rounds at a coarser bit instead of rounding twice, which is
// what the x87 does with underflow masked.
[[gnu::noinline]] Float80 roundPack(bool negative, int exponent, u128 m, Fault& fault) {
    fault = Fault::none;
    if (m == 0) return signedZero(negative);
    const int lead = leadingZeros(m);
    m <<= lead;
    exponent -= lead;
    // m now has its top bit at 127, worth 2^(exponent + 127).
    const int biased = exponent + 127 + kUnitShift - 63;
    if (biased >= 1) {
        return roundNormalised(negative, biased, static_cast<std::uint64_t>(m >> 64),
                               static_cast<std::uint64_t>(m), fault);
    }
    // Subnormal units are 2^(1 - kUnitShift). A result that rounds up to 2^63
    // units is the smallest normal number, with biased exponent 1.
    const u128 q = roundShiftRight(m, 65 - biased);
    const auto significand = static_cast<std::uint64_t>(q);
    return pack(negative, (significand & kTopBit) != 0 ? 1 : 0, significand);
}

bool greaterMagnitude(const Unpacked& a, const Unpacked& b) {
    return a.exponent != b.exponent ? a.exponent > b.exponent : a.significand > b.significand;
}

// The narrower binary formats, rounded from the 64-bit significand in one step
// as the x87 store does.
template <typename Bits, int kSignificandBits, int kExponentBits>
struct Narrow {
    static constexpr int kTotalBits = static_cast<int>(sizeof(Bits)) * 8;
    static constexpr int kFieldMax = (1 << kExponentBits) - 1;
    static constexpr int kBinaryBias = (1 << (kExponentBits - 1)) - 1;
    static constexpr Bits kInfinity = static_cast<Bits>(kFieldMax) << (kSignificandBits - 1);
    static constexpr int kDropped = 64 - kSignificandBits;

    static Bits round(Float80 x, Fault& fault) {
        const int biased = biasedOf(x) - kBias + kBinaryBias;
        if (biasedOf(x) == 0 || biased < 1 || biased >= kFieldMax) [[unlikely]]
            return outsideNormalRange(x, fault);
        // A normal result: the rounding point is a fixed bit of the significand.
        fault = Fault::none;
        constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDropped - 1);
        std::uint64_t kept = x.significand >> kDropped;
        const std::uint64_t rest = x.significand & ((kHalf << 1) - 1);
        kept += roundsUp(rest, kHalf, kept);
        // Adding the significand with its leading bit onto (biased - 1) lets a
        // round-up carry into the exponent without a special case.
        const Bits magnitude = (static_cast<Bits>(biased - 1) << (kSignificandBits - 1)) +
                               static_cast<Bits>(kept);
        if (magnitude >= kInfinity) {
            fault = Fault::overflow;
            return sign(x) | kInfinity;
        }
        return sign(x) | magnitude;
    }

    static Bits sign(Float80 x) { return static_cast<Bits>(signOf(x) ? 1 : 0) << (kTotalBits - 1); }

    // Zeros, and values beyond the narrow format's normal range on either side.
    [[gnu::noinline]] static Bits outsideNormalRange(Float80 x, Fault& fault) {
        fault = Fault::none;
        const Unpacked p = unpack(x);
        if (p.zero) return sign(x);
        const int biased = p.exponent + 63 + kBinaryBias;
        if (biased >= kFieldMax) {  // at least 2^(emax+1): infinite whatever the rounding
            fault = Fault::overflow;
            return sign(x) | kInfinity;
        }
        // A subnormal; one that rounds up to the leading bit is the smallest
        // normal number, with the bits as they come.
        return sign(x) | static_cast<Bits>(static_cast<std::uint64_t>(
                             roundShiftRight(p.significand, kDropped + 1 - biased)));
    }
};

// floor(sqrt(m)) for m = high * 2^64 + low in [2^126, 2^128), and whether
// m - root^2 > root, i.e. whether the root rounds up (a root is never exactly
// halfway between two integers). A double gives the root to within 2^12 and
// one step brings it to the root itself all but always, so the exact steps
// after it go the same way nearly every time. With the one-instruction
// division that step is an integer Newton step from above (m / s then fits
// in 64 bits, and the step never goes below the root); without it, where a
// division costs several times more, it is the remainder over twice the
// estimate, in doubles, from below.
std::uint64_t integerSqrt(std::uint64_t high, std::uint64_t low, bool& roundsUp) {
    constexpr std::uint64_t kMax = ~std::uint64_t{0};
    constexpr std::uint64_t kMargin = std::uint64_t{1} << 14;
    const u128 m = (u128{high} << 64) | low;
    // Conversions through signed integers, which take one instruction.
    const double estimate =
        std::sqrt(static_cast<double>(static_cast<std::int64_t>(high >> 2))) * 0x1p33;
    std::uint64_t s = 0;
    if constexpr (kOneInstructionDivide) {
        s = estimate >= 0x1p64 - 0x1p15 ? kMax : static_cast<std::uint64_t>(estimate) + kMargin;
        if (high >= s) {  // m >= s * 2^64 > s^2: only for roots next to 2^64
            s = kMax;
        } else {
            std::uint64_t rest = 0;
            const std::uint64_t q = divideWide(high, low, s, rest);
            s = (s >> 1) + (q >> 1) + (s & q & 1);
        }
    } else {
        s = (estimate >= 0x1p64 ? kMax : static_cast<std::uint64_t>(estimate)) - kMargin;
        // Below the root by less than 2^15, so the remainder is below 2^81.
        const u128 gap = m - u128{s} * s;
        const double gapValue =
            static_cast<double>(static_cast<std::int64_t>(static_cast<std::uint64_t>(gap >> 20))) *
            0x1p20;
        const double twiceS = static_cast<double>(static_cast<std::int64_t>(s >> 1)) * 4;
        const auto step = static_cast<std::uint64_t>(static_cast<std::int64_t>(gapValue / twiceS));
        s = step > kMax - s ? kMax : s + step;
    }
    u128 sq = u128{s} * s;
    while (sq > m) {
        sq -= (u128{s} << 1) - 1;  // (s - 1)^2
        --s;
    }
    // m < 2^128 keeps the root below 2^64.
    while (s != kMax && m - sq > u128{s} << 1) {
        sq += (u128{s} << 1) + 1;  // (s + 1)^2
        ++s;
    }
    roundsUp = m - sq > s;
    return s;
}

// The operations with a subnormal or zero operand: rare, so they take the one
// general shape.

[[gnu::noinline]] Float80 addGeneral(Float80 a, Float80 b, Fault& fault) {
    fault = Fault::none;
    Unpacked pa = unpack(a);
    Unpacked pb = unpack(b);
    if (pb.zero) return pa.zero ? signedZero(pa.negative && pb.negative) : a;
    if (pa.zero) return b;
    if (greaterMagnitude(pb, pa)) std::swap(pa, pb);

    // 62 spare bits below the larger significand and 2 above it for the carry.
    // What the alignment shifts out of the smaller one is kept as a set lowest
    // bit: it can only happen when the exponents are more than 62 apart, and then
    // that bit lies far below the rounding point and only has to say "not exact".
    const int distance = pa.exponent - pb.exponent;
    const u128 larger = u128{pa.significand} << 62;
    const u128 smallerFull = u128{pb.significand} << 62;
    u128 smaller = distance < 128 ? smallerFull >> distance : 0;
    if (distance >= 128 || (smaller << distance) != smallerFull) smaller |= 1;

    const u128 sum = pa.negative == pb.negative ? larger + smaller : larger - smaller;
    if (sum == 0) return signedZero(false);  // x + (-x) is +0 when rounding to nearest
    return roundPack(pa.negative, pa.exponent - 62, sum, fault);
}

[[gnu::noinline]] Float80 mulGeneral(Float80 a, Float80 b, Fault& fault) {
    fault = Fault::none;
    const Unpacked pa = unpack(a);
    const Unpacked pb = unpack(b);
    const bool negative = pa.negative != pb.negative;
    if (pa.zero || pb.zero) return signedZero(negative);
    return roundPack(negative, pa.exponent + pb.exponent, u128{pa.significand} * pb.significand,
                     fault);
}

// Both significands with their top bit set, as unpack leaves them: the
// quotient of the larger numerator's 64 top bits, then the remainder against
// half the divisor (never doubled, which might not fit) for the rounding.
Float80 divideSignificands(bool negative, int biased, std::uint64_t dividend,
                           std::uint64_t divisor, Fault& fault) {
    std::uint64_t high = dividend;
    std::uint64_t low = 0;
    if (dividend >= divisor) {  // a quotient of 2^63 and more from dividend * 2^63
        high = dividend >> 1;
        low = dividend << 63;
        ++biased;
    }
    std::uint64_t rest = 0;
    const std::uint64_t quotient = divideWide(high, low, divisor, rest);
    const std::uint64_t other = divisor - rest;
    const std::uint64_t below =
        rest == 0 ? 0 : (rest == other ? kTopBit : (rest > other ? kTopBit | 1 : 1));
    return roundNormalised(negative, biased, quotient, below, fault);
}

}  // namespace

Float80 add(Float80 a, Float80 b, Fault& fault) noexcept {
    int biasedA = biasedOf(a);
    int biasedB = biasedOf(b);
    if (biasedA == 0 || biasedB == 0) [[unlikely]]
        return addGeneral(a, b, fault);
    if (biasedB > biasedA || (biasedB == biasedA && b.significand > a.significand)) {
        std::swap(a, b);
        std::swap(biasedA, biasedB);
    }
    const bool negative = signOf(a);
    const std::uint64_t larger = a.significand;
    const std::uint64_t smaller = b.significand;
    // The smaller aligned to the larger: the bits at its scale, and the 64
    // below them. Further out only "not exact" matters, kept in the lowest bit:
    // it lies far below the rounding point and never decides a tie.
    const int distance = biasedA - biasedB;
    std::uint64_t aligned = 0;
    std::uint64_t below = 0;
    if (distance == 0) {
        aligned = smaller;
    } else if (distance < 64) {
        aligned = smaller >> distance;
        below = smaller << (64 - distance);
    } else if (distance == 64) {
        below = smaller;
    } else if (distance < 128) {
        below = (smaller >> (distance - 64)) | ((smaller << (128 - distance)) != 0 ? 1 : 0);
    } else {
        below = 1;
    }

    if (signOf(a) == signOf(b)) {
        std::uint64_t sum = larger + aligned;
        int biased = biasedA;
        if (sum < larger) {  // a carry out: one bit more, the lost bit kept as "not exact"
            below = (below >> 1) | (sum << 63) | (below & 1);
            sum = (sum >> 1) | kTopBit;
            ++biased;
        }
        return roundNormalised(negative, biased, sum, below, fault);
    }

    std::uint64_t high = larger - aligned - (below != 0 ? 1 : 0);
    std::uint64_t low = 0 - below;
    if (high == 0 && low == 0) {  // x + (-x) is +0 when rounding to nearest
        fault = Fault::none;
        return signedZero(false);
    }
    int biased = biasedA;
    if ((high & kTopBit) == 0) {
        // Only exponents at most one apart cancel more than one bit, and then
        // `low` holds at most one, so the shift below is exact.
        const int lead = high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low);
        if (lead < 64) {
            high = (high << lead) | (low >> (64 - lead));
            low <<= lead;
        } else {
            high = low << (lead - 64);
            low = 0;
        }
        biased -= lead;
    }
    return roundNormalised(negative, biased, high, low, fault);
}

Float80 sub(Float80 a, Float80 b, Fault& fault) noexcept {
    return add(a, negate(b), fault);
}

Float80 mul(Float80 a, Float80 b, Fault& fault) noexcept {
    const int biasedA = biasedOf(a);
    const int biasedB = biasedOf(b);
    if (biasedA == 0 || biasedB == 0) [[unlikely]]
        return mulGeneral(a, b, fault);
    // Two significands in [2^63, 2^64) give a product in [2^126, 2^128).
    const u128 product = u128{a.significand} * b.significand;
    auto high = static_cast<std::uint64_t>(product >> 64);
    auto low = static_cast<std::uint64_t>(product);
    int biased = biasedA + biasedB - kBias + 1;
    if ((high & kTopBit) == 0) {
        high = (high << 1) | (low >> 63);
        low <<= 1;
        --biased;
    }
    return roundNormalised(signOf(a) != signOf(b), biased, high, low, fault);
}

Float80 div(Float80 a, Float80 b, Fault& fault) noexcept {
    const bool negative = signOf(a) != signOf(b);
    if (b.significand == 0) {
        fault = a.significand == 0 ? Fault::invalid : Fault::divideByZero;
        return signedZero(negative);
    }
    if (a.significand == 0) {
        fault = Fault::none;
        return signedZero(negative);
    }
    const int biasedA = biasedOf(a);
    const int biasedB = biasedOf(b);
    if (biasedA != 0 && biasedB != 0) [[likely]]
        return divideSignificands(negative, biasedA - biasedB + kBias - 1, a.significand,
                                  b.significand, fault);
    // A subnormal operand, normalised: its exponent then lies below the range.
    const Unpacked pa = unpack(a);
    const Unpacked pb = unpack(b);
    return divideSignificands(negative, pa.exponent - pb.exponent + kBias - 1, pa.significand,
                              pb.significand, fault);
}

Float80 sqrt(Float80 x, Fault& fault) noexcept {
    fault = Fault::none;
    const Unpacked p = unpack(x);
    if (p.zero) return x;
    if (p.negative) {
        fault = Fault::invalid;
        return x;
    }
    // An even exponent lets it be halved; the 64-bit root of the 127- or 128-bit
    // m then has its top bit set.
    // Without branches: the parity is as random as the operands.
    const int odd = p.exponent & 1;
    const std::uint64_t high = p.significand >> odd;
    const std::uint64_t low = (p.significand << 63) & (0 - static_cast<std::uint64_t>(odd));
    bool up = false;
    const std::uint64_t root = integerSqrt(high, low, up);
    // The root of a value below 2^128 cannot round up past 2^64 - 1.
    return pack(false, (p.exponent - 64 + odd) / 2 + kUnitShift, root + (up ? 1 : 0));
}

Float80 fromScaled(bool negative, u128 magnitude, int exponent, Fault& fault) noexcept {
    return roundPack(negative, exponent, magnitude, fault);
}

float toFloat(Float80 x, Fault& fault) noexcept {
    return std::bit_cast<float>(Narrow<std::uint32_t, 24, 8>::round(x, fault));
}

double toDouble(Float80 x, Fault& fault) noexcept {
    return std::bit_cast<double>(Narrow<std::uint64_t, 53, 11>::round(x, fault));
}

Float80 roundToIntegral(Float80 x) noexcept {
    const Unpacked p = unpack(x);
    if (p.zero || p.exponent >= 0) return x;
    const u128 whole = roundShiftRight(p.significand, -p.exponent);
    return fromMagnitude(p.negative, static_cast<std::uint64_t>(whole));
}

Float80 floorIntegral(Float80 x) noexcept {
    const Unpacked p = unpack(x);
    if (p.zero || p.exponent >= 0) return x;
    const int fractionBits = -p.exponent;
    std::uint64_t whole = 0;
    bool fraction = true;
    if (fractionBits < 64) {
        whole = p.significand >> fractionBits;
        fraction = (p.significand & ((std::uint64_t{1} << fractionBits) - 1)) != 0;
    }
    if (p.negative && fraction) ++whole;
    return fromMagnitude(p.negative, whole);
}

std::int64_t roundToInt64(Float80 x, Fault& fault) noexcept {
    fault = Fault::none;
    // The exponent of the leading bit; subnormals and zeros are far below -1.
    const int exponent = biasedOf(x) - kBias;
    if (exponent < -1) return 0;  // below one half
    const bool negative = signOf(x);
    if (exponent >= 63) {
        if (exponent == 63 && negative && x.significand == kTopBit)
            return static_cast<std::int64_t>(kTopBit);
        fault = Fault::invalid;
        return 0;
    }
    const int fractionBits = 63 - exponent;  // 1 to 64
    const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
    std::uint64_t whole = fractionBits == 64 ? 0 : x.significand >> fractionBits;
    const std::uint64_t fraction = x.significand & ((half << 1) - 1);
    whole += roundsUp(fraction, half, whole);
    if (whole > (negative ? kTopBit : kTopBit - 1)) {  // rounded up to 2^63
        fault = Fault::invalid;
        return 0;
    }
    return static_cast<std::int64_t>(negative ? ~whole + 1 : whole);
}

int compare(Float80 a, Float80 b) noexcept {
    const bool aNegative = isNegative(a);
    const bool bNegative = isNegative(b);
    if (aNegative != bNegative) return aNegative ? -1 : 1;
    // With the sign set aside, exponent field then significand orders finite
    // values, subnormals and zeros included.
    const auto key = [](Float80 x) {
        return (u128{static_cast<unsigned>(x.signExponent & kExponentMask)} << 64) | x.significand;
    };
    const u128 aKey = key(a);
    const u128 bKey = key(b);
    const int order = aKey < bKey ? -1 : (aKey > bKey ? 1 : 0);
    return aNegative ? -order : order;
}

bool isZero(Float80 x) noexcept {
    return x.significand == 0;
}

bool isNegative(Float80 x) noexcept {
    return (x.signExponent & 0x8000) != 0 && !isZero(x);
}

bool isIntegral(Float80 x) noexcept {
    const Unpacked p = unpack(x);
    if (p.zero || p.exponent >= 0) return true;
    if (p.exponent <= -64) return false;
    return (p.significand & ((std::uint64_t{1} << -p.exponent) - 1)) == 0;
}

}  // namespace numeric::soft
