// The 32-bit programs' own 64-bit division, checked against the processor's on x86-64.
#include "integer_division.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Extremes of both types, used as sample values and to skip the one pair that overflows.
constexpr std::uint64_t kMaxU = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kMinS = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxS = std::numeric_limits<std::int64_t>::max();

// A fixed sequence of pseudo-random 64-bit values (xorshift), with small ones mixed in.
std::vector<std::uint64_t> samples()
{
    // Fourteen fixed values lie on either side of the 32-bit and 63-bit boundaries, and include 0
    // and the maximum.
    std::vector<std::uint64_t> values{0, 1, 2, 3, 7, 10, 1023, 1024, 0xFFFFFFFF, 0x100000000, kMaxU - 1, kMaxU,
                                      0x8000000000000000, 0x7FFFFFFFFFFFFFFF};
    // A fixed nonzero seed gives the same 214 values on every run, and xorshift never reaches zero
    // from a nonzero state.
    std::uint64_t state = 0x9E3779B97F4A7C15;
    for (int i = 0; i < 200; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Every third value is shifted right by i % 60 to mix in smaller magnitudes: i = 3 shifts
        // by 3, i = 60 by 0.
        values.push_back(i % 3 == 0 ? state >> (i % 60) : state);
    }
    return values;
}

TEST(IntegerDivision, UnsignedMatchesTheProcessor)
{
    const std::vector<std::uint64_t> values = samples();
    for (const std::uint64_t dividend : values) {
        for (const std::uint64_t divisor : values) {
            // Division by zero is undefined for the processor's operator, so those pairs are
            // skipped.
            if (divisor == 0) continue;
            const UnsignedQuotient got = divideUnsigned(dividend, divisor);
            // ASSERT stops at the first mismatch instead of reporting thousands of failures across
            // the roughly 45 000 pairs.
            ASSERT_EQ(got.quotient, dividend / divisor) << dividend << " / " << divisor;
            ASSERT_EQ(got.remainder, dividend % divisor) << dividend << " % " << divisor;
        }
    }
}

TEST(IntegerDivision, SignedRoundsTowardZeroWithTheDividendsSign)
{
    std::vector<std::int64_t> values{kMinS, kMinS + 1, -1024, -7, -1, 0, 1, 7, 1024, kMaxS};
    // The unsigned samples are reinterpreted, so those with the top bit set become negative
    // dividends and divisors.
    for (const std::uint64_t value : samples()) values.push_back(static_cast<std::int64_t>(value));
    for (const std::int64_t dividend : values) {
        for (const std::int64_t divisor : values) {
            // kMinS / -1 overflows for the processor too.
            if (divisor == 0 || (dividend == kMinS && divisor == -1)) continue;
            const SignedQuotient got = divideSigned(dividend, divisor);
            // C++ rounds toward zero and gives the remainder the dividend's sign: -7 / 2 is -3
            // with remainder -1.
            ASSERT_EQ(got.quotient, dividend / divisor) << dividend << " / " << divisor;
            ASSERT_EQ(got.remainder, dividend % divisor) << dividend << " % " << divisor;
        }
    }
}

} // namespace
