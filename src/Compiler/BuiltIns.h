#pragma once

// The built-in functions, by interned name (SYM_SIN .. SYM_BUILTIN_LAST).
struct BuiltIn {
    double (*apply)(double);
    const char* pMissing;  // the message of a call without an argument
};

// Null when the name is not a built-in function.
const BuiltIn* FindBuiltIn(int nSym);
