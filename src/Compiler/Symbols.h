#pragma once

// Names interned as small numbers, so the evaluator compares names by
// identity. 0 is no name; the built-in functions come first, in a fixed order.
enum {
    SYM_NONE = 0,
    SYM_SIN, SYM_ASIN, SYM_COS, SYM_ACOS, SYM_TAN, SYM_ATAN, SYM_EXP,
    SYM_LOG, SYM_LOG10, SYM_SQRT, SYM_CEIL, SYM_FLOOR, SYM_ABS,
    SYM_BUILTIN_LAST = SYM_ABS,
};

int sym_intern(const char* pName);

// The number of a name already interned, or SYM_UNKNOWN: a lookup of a name
// nothing was ever given interns nothing.
constexpr int SYM_UNKNOWN = -1;
int sym_find(const char* pName);
