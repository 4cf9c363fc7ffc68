#include "geo/real48.h"

#include "platform/errors.h"

#include <cmath>
#include <cstring>

namespace geo {

namespace {

// The x87 80-bit layout: a 64-bit significand with an explicit leading bit,
// then 15 exponent bits (bias 16383) and the sign. A store takes its bits
// apart directly; stores and reads sit on every step of the position
// arithmetic, so both avoid library calls.
constexpr int kExtendedBias = 16383;
constexpr int kBias = 129;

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

// 2^(e - 129 - 39) for every exponent byte e: reading a Real48 is its 40-bit
// significand, a whole number, times this power of two, both exact. (Writing
// the 80-bit pattern into memory and loading it would be as exact but stalls
// the load on the two partial stores.)
constexpr std::array<Extended, 256> MakeReadScale()
{
    std::array<Extended, 256> scale{};
    for (int e = 1; e < 256; ++e) {
        Extended p = 1;
        for (int k = e - kBias - 39; k > 0; --k)
            p *= 2;
        for (int k = e - kBias - 39; k < 0; ++k)
            p /= 2;
        scale[e] = p;
    }
    return scale;
}

constexpr std::array<Extended, 256> kReadScale = MakeReadScale();

constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;

}  // namespace

Real48 Real48::Store(Extended value)
{
    const ExtendedBits bits = Split(value);
    const int exponentField = bits.signExponent & 0x7fff;
    if (exponentField == 0x7fff) {  // infinity or NaN
        if ((bits.significand << 1) == 0)
            throw plat::MathError(plat::OverflowText());
        throw plat::MathError(plat::InvalidOpText());
    }
    Real48 r;
    // Zero, and extended subnormals (leading bit clear), which lie far below
    // the Real48 range.
    if ((bits.significand >> 63) == 0)
        return r;

    int exponent = exponentField - kExtendedBias;  // value = 1.xxx * 2^exponent
    std::uint64_t kept = bits.significand >> 24;   // leading 1 and 39 fraction bits
    if ((bits.significand >> 23) & 1)              // highest dropped bit: ties away from zero
        ++kept;
    if (kept >> 40) {  // carry out of the top: 1.000... and one more in the exponent
        kept >>= 1;
        ++exponent;
    }
    const int biased = exponent + kBias;
    if (biased <= 0)
        return r;
    if (biased > 255)
        throw plat::MathError(plat::OverflowText());

    // Built as one 48-bit word (little endian: byte 0 lowest) and copied once.
    std::uint64_t word = static_cast<std::uint64_t>(biased) | ((kept & kFractionMask) << 8);
    if (bits.signExponent & 0x8000)
        word |= std::uint64_t{1} << 47;
    std::memcpy(r.bytes_.data(), &word, 6);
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
    const int biased = bytes_[0];
    if (biased == 0)
        return 0;
    std::uint32_t low = 0;   // bytes 0..3
    std::uint16_t high = 0;  // bytes 4..5
    std::memcpy(&low, bytes_.data(), 4);
    std::memcpy(&high, bytes_.data() + 4, 2);
    const std::uint64_t f = (static_cast<std::uint64_t>(high & 0x7fff) << 24) | (low >> 8);
    const auto significand = static_cast<std::int64_t>((std::uint64_t{1} << 39) | f);
    const Extended magnitude = static_cast<Extended>(significand) * kReadScale[biased];
    return (high & 0x8000) ? -magnitude : magnitude;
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
    // rint follows the current rounding mode: to nearest, ties to even.
    return CheckedInt(std::rint(value));
}

int TruncToInt(Extended value)
{
    return CheckedInt(std::trunc(value));
}

}  // namespace geo
