#pragma once

// The built-in functions, one line each: the suffix of its symbol, its name in
// scripts and the C function it applies. Their symbols are interned first, in
// this order (SYM_SIN .. SYM_BUILTIN_LAST).
#define CORVANE_FOR_EACH_BUILT_IN(X) \
    X(SIN, sin, std::sin)            \
    X(ASIN, asin, std::asin)         \
    X(COS, cos, std::cos)            \
    X(ACOS, acos, std::acos)         \
    X(TAN, tan, std::tan)            \
    X(ATAN, atan, std::atan)         \
    X(EXP, exp, std::exp)            \
    X(LOG, log, std::log)            \
    X(LOG10, log10, std::log10)      \
    X(SQRT, sqrt, std::sqrt)         \
    X(CEIL, ceil, std::ceil)         \
    X(FLOOR, floor, std::floor)      \
    X(ABS, abs, std::fabs)

#define CORVANE_BUILT_IN_NAME(SYMBOL, name, function) #name,
inline constexpr const char* kBuiltInNames[] = {CORVANE_FOR_EACH_BUILT_IN(CORVANE_BUILT_IN_NAME)};
#undef CORVANE_BUILT_IN_NAME

struct BuiltIn {
    double (*apply)(double);
    const char* pMissing;  // the message of a call without an argument
};

// Null when the name is not a built-in function.
const BuiltIn* FindBuiltIn(int nSym);

// The built-in of that name applied to v. The last argument and result of
// each function are remembered per thread: the blocks of a network often take
// the same function of the same value (sin(TIME)) in one cycle.
double ApplyBuiltIn(int nSym, double v);
