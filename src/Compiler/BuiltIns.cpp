/*
 * Maps the interned symbols of the built-in functions to their implementations and
 * missing-argument messages, in symbol order, so symbol n is entry n - 1. FindBuiltIn answers
 * lookups by symbol. ApplyBuiltIn evaluates a function and keeps, per thread and per function, the
 * last argument and result, which it reuses when the argument's bits repeat.
 */
#include "Compiler/BuiltIns.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Compiler/Symbols.h"

namespace {

double Absolute(double v) { return std::fabs(v); }

// The order must follow the symbol numbering; the static_assert below checks only the count, not
// which entry sits where.
const BuiltIn kBuiltIns[] = {
    {[](double v) { return std::sin(v); }, "Error: Function sin takes 1 parameter.\n"},
    {[](double v) { return std::asin(v); }, "Error: Function asin takes 1 parameter.\n"},
    {[](double v) { return std::cos(v); }, "Error: Function cos takes 1 parameter.\n"},
    {[](double v) { return std::acos(v); }, "Error: Function acos takes 1 parameter.\n"},
    {[](double v) { return std::tan(v); }, "Error: Function tan takes 1 parameter.\n"},
    {[](double v) { return std::atan(v); }, "Error: Function atan takes 1 parameter.\n"},
    {[](double v) { return std::exp(v); }, "Error: Function exp takes 1 parameter.\n"},
    {[](double v) { return std::log(v); }, "Error: Function log takes 1 parameter.\n"},
    {[](double v) { return std::log10(v); }, "Error: Function log10 takes 1 parameter.\n"},
    {[](double v) { return std::sqrt(v); }, "Error: Function sqrt takes 1 parameter.\n"},
    {[](double v) { return std::ceil(v); }, "Error: Function ceil takes 1 parameter.\n"},
    {[](double v) { return std::floor(v); }, "Error: Function floor takes 1 parameter.\n"},
    {Absolute, "Error: Function abs takes 1 parameter.\n"},
};

static_assert(sizeof kBuiltIns / sizeof kBuiltIns[0] == SYM_BUILTIN_LAST, "one entry per built-in symbol");

struct LastCall {
    bool bValid = false;
    uint64_t nArgBits = 0;  // compared bit for bit: -0 and NaN payloads differ
    double dResult = 0;
};

// Indexed by the symbol itself, hence one entry more than kBuiltIns.
thread_local LastCall t_vLastCalls[SYM_BUILTIN_LAST + 1];

}  // namespace

const BuiltIn* FindBuiltIn(int nSym)
{
    // SYM_NONE and symbols above SYM_BUILTIN_LAST are not built-ins; SYM_BUILTIN_LAST itself
    // yields the last entry, abs.
    return nSym != SYM_NONE && nSym <= SYM_BUILTIN_LAST ? &kBuiltIns[nSym - 1] : nullptr;
}

double ApplyBuiltIn(int nSym, double v)
{
    uint64_t nBits;
    std::memcpy(&nBits, &v, sizeof nBits);
    // nSym must be a built-in symbol; unlike FindBuiltIn, this function does not check the range.
    LastCall& last = t_vLastCalls[nSym];
    // Comparing bits rather than values lets a repeated NaN argument hit the cache, which == never
    // would, and keeps -0 apart from 0.
    if (!last.bValid || last.nArgBits != nBits) last = LastCall{true, nBits, kBuiltIns[nSym - 1].apply(v)};
    return last.dResult;
}
