/*
 * Builds the built-in function table from the shared list. It remembers each function's last
 * argument and result per calling thread, so repeating a call with the same argument skips the
 * computation.
 */
#include "script/BuiltIns.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "script/Symbols.h"

namespace {

// The lambda turns each overloaded std function into a plain double(double) pointer.
#define CORVANE_BUILT_IN_ENTRY(SYMBOL, name, function) \
    {[](double v) { return function(v); }, "Error: Function " #name " takes 1 parameter.\n"},
const BuiltIn kBuiltIns[] = {CORVANE_FOR_EACH_BUILT_IN(CORVANE_BUILT_IN_ENTRY)};
#undef CORVANE_BUILT_IN_ENTRY

static_assert(sizeof kBuiltIns / sizeof kBuiltIns[0] == SYM_BUILTIN_LAST, "one entry per built-in symbol");

struct LastCall {
    bool bValid = false;
    uint64_t nArgBits = 0;  // compared bit for bit: -0 and NaN payloads differ
    double dResult = 0;
};

// Indexed by the symbol itself, which is why it has one entry more than kBuiltIns.
thread_local LastCall t_vLastCalls[SYM_BUILTIN_LAST + 1];

}  // namespace

const BuiltIn* FindBuiltIn(int nSym)
{
    // ApplyBuiltIn indexes without this check, so it needs a symbol this accepts.
    return nSym != SYM_NONE && nSym <= SYM_BUILTIN_LAST ? &kBuiltIns[nSym - 1] : nullptr;
}

double ApplyBuiltIn(int nSym, double v)
{
    uint64_t nBits;
    std::memcpy(&nBits, &v, sizeof nBits);
    LastCall& last = t_vLastCalls[nSym];
    if (!last.bValid || last.nArgBits != nBits) last = LastCall{true, nBits, kBuiltIns[nSym - 1].apply(v)};
    return last.dResult;
}
