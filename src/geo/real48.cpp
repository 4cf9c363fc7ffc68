#include "geo/real48.h"

#include "platform/errors.h"

#include <cmath>
#include <cstring>

namespace geo {

namespace {

// The x87 80-bit layout: a 64-bit significand with an explicit leading bit,
// then 15 exponent bits (bias 16383) and the sign.
struct ExtendedBits {
    std::uint64_t significand;
    std::uint16_t signExponent;
};

ExtendedBits Split(Extended value)
{
    ExtendedBits bits{};
    std::memcpy(&bits.significand, &value, 8);
    std::memcpy(&bits.signExponent, reinterpret_cast<const char*>(&value) + 8, 2);
    return bits;
}

constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;

}  // namespace

Real48 Real48::Store(Extended value)
{
    if (std::isnan(value))
        throw plat::MathError(plat::InvalidOpText());
    if (std::isinf(value))
        throw plat::MathError(plat::OverflowText());
    Real48 r;
    if (value == 0)
        return r;

    // Normalise so that the significand's leading bit is set (extended
    // subnormals are far below the Real48 range and end as zero anyway).
    int exponent = 0;
    const Extended fraction = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
    const ExtendedBits bits = Split(std::ldexp(fraction, 1));           // [1, 2): exponent bits = bias
    const std::uint64_t significand = bits.significand;
    exponent -= 1;  // value = 1.xxx * 2^exponent

    std::uint64_t kept = significand >> 24;  // leading 1 and 39 fraction bits
    if ((significand >> 23) & 1)
        ++kept;
    if (kept >> 40) {  // carry out of the top: 1.000... and one more in the exponent
        kept >>= 1;
        ++exponent;
    }
    const long biased = static_cast<long>(exponent) + 129;
    if (biased <= 0)
        return r;
    if (biased > 255)
        throw plat::MathError(plat::OverflowText());

    const std::uint64_t f = kept & kFractionMask;
    r.bytes_[0] = static_cast<std::uint8_t>(biased);
    for (int i = 0; i < 5; ++i)
        r.bytes_[1 + i] = static_cast<std::uint8_t>(f >> (8 * i));
    if (value < 0)
        r.bytes_[5] |= 0x80;
    return r;
}

Real48 Real48::FromBytes(const Bytes& bytes)
{
    Real48 r;
    r.bytes_ = bytes;
    return r;
}

Extended Real48::Value() const
{
    if (bytes_[0] == 0)
        return 0;
    std::uint64_t f = 0;
    for (int i = 0; i < 5; ++i)
        f |= static_cast<std::uint64_t>(bytes_[1 + i]) << (8 * i);
    f &= kFractionMask;
    const std::uint64_t significand = (std::uint64_t{1} << 39) | f;  // 40 bits, exact in 64
    const Extended magnitude = std::ldexp(static_cast<Extended>(significand), static_cast<int>(bytes_[0]) - 129 - 39);
    return (bytes_[5] & 0x80) ? -magnitude : magnitude;
}

namespace {

int CheckedInt(Extended whole)
{
    if (std::isnan(whole) || whole < -2147483648.0L || whole > 2147483647.0L)
        throw plat::MathError(plat::InvalidOpText());
    return static_cast<int>(whole);
}

}  // namespace

int RoundToInt(Extended value)
{
    // nearbyint follows the current rounding mode: to nearest, ties to even.
    return CheckedInt(std::nearbyint(value));
}

int TruncToInt(Extended value)
{
    return CheckedInt(std::trunc(value));
}

}  // namespace geo
