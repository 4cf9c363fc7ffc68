// Real48: the 6-byte real in which the program stores its numbers.
//
// Byte 0 is the exponent biased by 129 (0 means the value zero, whatever the
// other bytes hold); bytes 1..5 hold the 39 fraction bits, lowest byte first;
// bit 7 of byte 5 is the sign. Value = (-1)^s * (1 + f/2^39) * 2^(e-129):
// 40 significant bits, magnitudes from 2^-128 to just below 2^127, no
// infinities, no NaN, no negative zero.
//
// Reading into Extended is exact (the implicit conversion). Storing
// (Real48::Store) keeps the top 40 bits of the 64-bit significand and adds one
// when the highest dropped bit is 1 (ties away from zero); a carry raises the
// exponent; a result below the range is zero; above it the store throws
// plat::MathError("Floating point overflow").
#pragma once

#include "geo/numbers.h"

#include <array>
#include <cstdint>

namespace geo {

class Real48 {
public:
    using Bytes = std::array<std::uint8_t, 6>;

    constexpr Real48() = default;

    // Rounds an extended value to a Real48 (a "store").
    // Throws plat::MathError on overflow, and on a NaN (invalid operation).
    static Real48 Store(Extended value);

    static Real48 FromBytes(const Bytes& bytes);
    Bytes ToBytes() const { return bytes_; }

    // Exact value in extended precision.
    Extended Value() const;
    operator Extended() const { return Value(); }

    bool IsZero() const { return bytes_[0] == 0; }

private:
    Bytes bytes_{};
};

// Extended to signed 32-bit integer, to nearest with ties to the even integer.
// Throws plat::MathError("Invalid floating point operation") outside the range.
int RoundToInt(Extended value);

// Extended to signed 32-bit integer, toward zero. Same error as RoundToInt.
int TruncToInt(Extended value);

}  // namespace geo
