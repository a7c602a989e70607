#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// A double's bits, to show values that print alike (0 and -0, NaNs) apart.
inline uint64_t Bits(double d)
{
    uint64_t n;
    std::memcpy(&n, &d, sizeof n);
    return n;
}

// Bit for bit, so -0 differs from 0, except that any NaN matches any NaN: the
// sign a NaN gets from an operation on two NaNs depends on the order in which
// the compiler happened to feed the operands to the processor.
inline bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b); }
