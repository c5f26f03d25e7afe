// 64-bit division by shift and subtract, for the 32-bit programs' division helpers: the few
// divisions they make (sizes, times) need no speed, and the compiler library's helpers bring
// their unwind tables into the program.
#pragma once

#include <cstdint>

struct UnsignedQuotient {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

// The divisor must not be 0, as for the processor's own division.
constexpr UnsignedQuotient divideUnsigned(std::uint64_t dividend, std::uint64_t divisor)
{
    UnsignedQuotient result{0, 0};
    for (int bit = 63; bit >= 0; --bit) {
        result.remainder = (result.remainder << 1) | ((dividend >> bit) & 1);
        if (result.remainder >= divisor) {
            result.remainder -= divisor;
            result.quotient |= std::uint64_t{1} << bit;
        }
    }
    return result;
}

struct SignedQuotient {
    std::int64_t quotient;
    std::int64_t remainder;
};

// As C++ divides: the quotient rounded toward zero, the remainder with the dividend's sign.
constexpr SignedQuotient divideSigned(std::int64_t dividend, std::int64_t divisor)
{
    const auto magnitude = [](std::int64_t value) {
        const auto bits = static_cast<std::uint64_t>(value);
        return value < 0 ? 0 - bits : bits;
    };
    const UnsignedQuotient parts = divideUnsigned(magnitude(dividend), magnitude(divisor));
    const auto signedAs = [](std::uint64_t value, bool negative) {
        return static_cast<std::int64_t>(negative ? 0 - value : value);
    };
    return {signedAs(parts.quotient, (dividend < 0) != (divisor < 0)), signedAs(parts.remainder, dividend < 0)};
}
