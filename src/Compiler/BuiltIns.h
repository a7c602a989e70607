#pragma once

// The built-in functions, by interned name (SYM_SIN .. SYM_BUILTIN_LAST).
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
