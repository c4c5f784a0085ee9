#include "runtime/numeric/soft_extended.hpp"

#include <bit>
#include <cmath>
#include <utility>

namespace numeric::soft {

namespace {

using u128 = UInt128;

constexpr int kExponentMask = 0x7FFF;
constexpr int kMaxBiased = 0x7FFF;  // reserved for infinities and NaNs
constexpr int kBias = 16383;
// A significand with its explicit bit at 63 and biased exponent E is worth
// significand * 2^(E - kUnitShift); subnormals use E = 1 in that formula.
constexpr int kUnitShift = kBias + 63;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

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

Float80 pack(bool negative, int biased, std::uint64_t significand) {
    return Float80{significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) |
                                                           static_cast<unsigned>(biased))};
}

Float80 signedZero(bool negative) {
    return pack(negative, 0, 0);
}

// m / 2^shift rounded to nearest, ties to even. The one rounding primitive of
// every operation here, so they all break ties the same way.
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

// Rounds m * 2^exponent (m may hold up to 128 bits, its lowest bit possibly
// standing for lost non-zero bits below it) to the extended format. The
// subnormal case rounds at a coarser bit instead of rounding twice, which is
// what the x87 does with underflow masked.
Float80 roundPack(bool negative, int exponent, u128 m, Fault& fault) {
    fault = Fault::none;
    if (m == 0) return signedZero(negative);
    const int lead = leadingZeros(m);
    m <<= lead;
    exponent -= lead;
    // m now has its top bit at 127, worth 2^(exponent + 127).
    int biased = exponent + 127 + kUnitShift - 63;
    if (biased >= 1) {
        // The common case, with the rounding point on the 64-bit boundary.
        std::uint64_t q = static_cast<std::uint64_t>(m >> 64);
        const auto rest = static_cast<std::uint64_t>(m);
        if (rest > kTopBit || (rest == kTopBit && (q & 1) != 0)) {
            if (++q == 0) {  // rounded up to the next power of two
                q = kTopBit;
                ++biased;
            }
        }
        if (biased >= kMaxBiased) {
            fault = Fault::overflow;
            return pack(negative, kMaxBiased, kTopBit);
        }
        return pack(negative, biased, q);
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

Float80 fromMagnitude(bool negative, std::uint64_t magnitude) {
    if (magnitude == 0) return signedZero(negative);
    const int lead = std::countl_zero(magnitude);
    return pack(negative, kBias + 63 - lead, magnitude << lead);
}

// The narrower binary formats, rounded from the 64-bit significand in one step
// as the x87 store does.
template <typename Bits, int kSignificandBits, int kExponentBits>
Bits roundToBinary(Float80 x, Fault& fault) {
    constexpr int kTotalBits = static_cast<int>(sizeof(Bits)) * 8;
    constexpr int kFieldMax = (1 << kExponentBits) - 1;
    constexpr int kBinaryBias = (1 << (kExponentBits - 1)) - 1;
    constexpr Bits kInfinity = static_cast<Bits>(kFieldMax) << (kSignificandBits - 1);

    fault = Fault::none;
    const Unpacked p = unpack(x);
    const Bits sign = static_cast<Bits>(p.negative ? 1 : 0) << (kTotalBits - 1);
    if (p.zero) return sign;
    const int biased = p.exponent + 63 + kBinaryBias;
    if (biased >= kFieldMax) {  // at least 2^(emax+1): infinite whatever the rounding
        fault = Fault::overflow;
        return sign | kInfinity;
    }
    const int shift = (64 - kSignificandBits) + (biased >= 1 ? 0 : 1 - biased);
    const auto q =
        static_cast<Bits>(static_cast<std::uint64_t>(roundShiftRight(p.significand, shift)));
    // Adding the significand with its leading bit onto (biased - 1) lets a
    // round-up carry into the exponent, and makes a subnormal that rounds up to
    // the leading bit the smallest normal, both without special cases.
    const Bits magnitude =
        (biased >= 1 ? static_cast<Bits>(biased - 1) << (kSignificandBits - 1) : Bits{0}) + q;
    if (magnitude >= kInfinity) {
        fault = Fault::overflow;
        return sign | kInfinity;
    }
    return sign | magnitude;
}

template <typename Bits, int kSignificandBits, int kExponentBits>
Float80 fromBinary(Bits bits) {
    constexpr int kTotalBits = static_cast<int>(sizeof(Bits)) * 8;
    constexpr int kFractionBits = kSignificandBits - 1;
    constexpr int kFieldMax = (1 << kExponentBits) - 1;
    constexpr int kBinaryBias = (1 << (kExponentBits - 1)) - 1;

    const bool negative = (bits >> (kTotalBits - 1)) != 0;
    const int field = static_cast<int>((bits >> kFractionBits) & static_cast<Bits>(kFieldMax));
    const std::uint64_t fraction = bits & ((Bits{1} << kFractionBits) - 1);
    if (field == kFieldMax) {  // kept as the matching extended infinity or NaN
        return pack(negative, kMaxBiased, kTopBit | (fraction << (64 - kSignificandBits)));
    }
    if (field == 0) {
        if (fraction == 0) return signedZero(negative);
        // Every subnormal of the narrow format is a normal extended number.
        const int lead = std::countl_zero(fraction);
        return pack(negative, kBias + (1 - kBinaryBias) - (lead - (63 - kFractionBits)),
                    fraction << lead);
    }
    return pack(negative, field - kBinaryBias + kBias,
                kTopBit | (fraction << (64 - kSignificandBits)));
}

// floor(sqrt(m)) for m in [2^126, 2^128). A double gives about 52 correct bits;
// one integer Newton step from there lands on the root or one above, because
// that step never goes below the floor of the root.
std::uint64_t integerSqrt(u128 m) {
    const double high = static_cast<double>(static_cast<std::uint64_t>(m >> 64));
    const double estimate = std::sqrt(high) * 0x1p32;
    u128 s = estimate >= 0x1p64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(estimate);
    s = (s + m / s) >> 1;
    if (s > ~std::uint64_t{0}) s = ~std::uint64_t{0};
    while (s * s > m) --s;
    return static_cast<std::uint64_t>(s);
}

}  // namespace

Float80 add(Float80 a, Float80 b, Fault& fault) noexcept {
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

Float80 sub(Float80 a, Float80 b, Fault& fault) noexcept {
    return add(a, negate(b), fault);
}

Float80 mul(Float80 a, Float80 b, Fault& fault) noexcept {
    fault = Fault::none;
    const Unpacked pa = unpack(a);
    const Unpacked pb = unpack(b);
    const bool negative = pa.negative != pb.negative;
    if (pa.zero || pb.zero) return signedZero(negative);
    return roundPack(negative, pa.exponent + pb.exponent, u128{pa.significand} * pb.significand,
                     fault);
}

Float80 div(Float80 a, Float80 b, Fault& fault) noexcept {
    fault = Fault::none;
    const Unpacked pa = unpack(a);
    const Unpacked pb = unpack(b);
    const bool negative = pa.negative != pb.negative;
    if (pb.zero) {
        fault = pa.zero ? Fault::invalid : Fault::divideByZero;
        return signedZero(negative);
    }
    if (pa.zero) return signedZero(negative);

    // Both significands have their top bit set, so the quotient has 64 or 65
    // bits; two more bits (half and "anything below half") from the remainder
    // settle the rounding.
    const u128 numerator = u128{pa.significand} << 64;
    const u128 quotient = numerator / pb.significand;
    const u128 twiceRest = (numerator - quotient * pb.significand) << 1;
    const bool half = twiceRest >= pb.significand;
    const bool below = twiceRest != (half ? u128{pb.significand} : u128{0});
    const u128 m = (quotient << 2) | (half ? 2 : 0) | (below ? 1 : 0);
    return roundPack(negative, pa.exponent - pb.exponent - 66, m, fault);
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
    const int extra = (p.exponent & 1) != 0 ? 63 : 64;
    const u128 m = u128{p.significand} << extra;
    const std::uint64_t root = integerSqrt(m);
    // A root is never exactly halfway between two 64-bit values, so rounding
    // up is just sqrt(m) > root + 1/2, i.e. m - root^2 > root. The root of a
    // value below 2^128 cannot round up past 2^64 - 1.
    const bool up = m - u128{root} * root > root;
    return pack(false, (p.exponent - extra) / 2 + kUnitShift, root + (up ? 1 : 0));
}

Float80 fromScaled(bool negative, u128 magnitude, int exponent, Fault& fault) noexcept {
    return roundPack(negative, exponent, magnitude, fault);
}

Float80 fromInt64(std::int64_t n) noexcept {
    // Unsigned negation so that the most negative value needs no special case.
    const auto bits = static_cast<std::uint64_t>(n);
    return fromMagnitude(n < 0, n < 0 ? ~bits + 1 : bits);
}

Float80 fromFloat(float f) noexcept {
    return fromBinary<std::uint32_t, 24, 8>(std::bit_cast<std::uint32_t>(f));
}

Float80 fromDouble(double d) noexcept {
    return fromBinary<std::uint64_t, 53, 11>(std::bit_cast<std::uint64_t>(d));
}

float toFloat(Float80 x, Fault& fault) noexcept {
    return std::bit_cast<float>(roundToBinary<std::uint32_t, 24, 8>(x, fault));
}

double toDouble(Float80 x, Fault& fault) noexcept {
    return std::bit_cast<double>(roundToBinary<std::uint64_t, 53, 11>(x, fault));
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

std::int64_t toInt64(Float80 x, Fault& fault) noexcept {
    fault = Fault::none;
    const Unpacked p = unpack(x);
    if (p.zero) return 0;
    if (p.exponent > 0 || (p.exponent == 0 && !(p.negative && p.significand == kTopBit))) {
        fault = Fault::invalid;
        return 0;
    }
    const std::uint64_t magnitude = p.exponent <= -64 ? 0 : p.significand >> -p.exponent;
    return static_cast<std::int64_t>(p.negative ? ~magnitude + 1 : magnitude);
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

Float80 negate(Float80 x) noexcept {
    x.signExponent ^= 0x8000;
    return x;
}

}  // namespace numeric::soft
