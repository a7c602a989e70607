#pragma once

#include "script/BuiltIns.h"

// Names interned as small numbers, so the compiler compares names by
// identity. 0 is no name; the built-in functions come first, in a fixed order.
enum {
    SYM_NONE = 0,
#define CORVANE_BUILT_IN_SYMBOL(SYMBOL, name, function) SYM_##SYMBOL,
    CORVANE_FOR_EACH_BUILT_IN(CORVANE_BUILT_IN_SYMBOL)
#undef CORVANE_BUILT_IN_SYMBOL
    SYM_BUILTIN_END,
    SYM_BUILTIN_LAST = SYM_BUILTIN_END - 1,
};

int sym_intern(const char* pName);

// The number of a name already interned, or SYM_UNKNOWN: a lookup of a name
// nothing was ever given interns nothing.
constexpr int SYM_UNKNOWN = -1;
int sym_find(const char* pName);
