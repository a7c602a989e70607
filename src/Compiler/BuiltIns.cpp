#include "Compiler/BuiltIns.h"

#include <cmath>

#include "Compiler/Symbols.h"

namespace {

double Absolute(double v) { return std::fabs(v); }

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

}  // namespace

const BuiltIn* FindBuiltIn(int nSym)
{
    return nSym != SYM_NONE && nSym <= SYM_BUILTIN_LAST ? &kBuiltIns[nSym - 1] : nullptr;
}
