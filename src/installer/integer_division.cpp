// The compiler's 64-bit division helpers for the 32-bit installer and engine, under the names the
// compiler calls.
#include "integer_division.h"

extern "C" {

std::uint64_t __udivdi3(std::uint64_t dividend, std::uint64_t divisor)
{
    return divideUnsigned(dividend, divisor).quotient;
}

std::uint64_t __umoddi3(std::uint64_t dividend, std::uint64_t divisor)
{
    return divideUnsigned(dividend, divisor).remainder;
}

std::int64_t __divdi3(std::int64_t dividend, std::int64_t divisor)
{
    return divideSigned(dividend, divisor).quotient;
}

std::int64_t __moddi3(std::int64_t dividend, std::int64_t divisor)
{
    return divideSigned(dividend, divisor).remainder;
}

} // extern "C"
