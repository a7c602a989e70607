#pragma once

#include <functional>
#include <string>

#include "script/TreeQueries.h"

// A PID controller with a saturation function: typical block statements.
inline const char* PidScript()
{
    return "module [u] = PID(e)\n"
           "{\n"
           "    var p = kp * e;\n"
           "    integral = integral + ki * e * DTIME;\n"
           "    var d = kd * (e - last) / DTIME;\n"
           "    last = e;\n"
           "    u = sat(p + integral + d, lo, hi);\n"
           "}\n"
           "function s = sat(x, a, b) { s = x; if (x > b) s = b; if (x < a) s = a; }\n"
           "var kp, ki, kd, integral, last, lo, hi;\n";
}

// A module whose output adds up nTerms terms, each made by term, a hundred
// to a statement: the parse stack holds every statement of a body until its
// closing brace.
inline std::string SumModule(int nTerms, const std::function<std::string(int)>& term)
{
    std::string sScript = "module [y] = Sum(u)\n{\n    y = u;\n";
    const int kPerStatement = 100;
    for (int i = 0; i < nTerms; i += kPerStatement) {
        sScript += "    y = y";
        for (int j = i; j < i + kPerStatement && j < nTerms; j++) sScript += " + " + term(j);
        sScript += ";\n";
    }
    return sScript + "}\n";
}

// nCount globals, declared one to a line, and a module reading every one.
inline std::string ManyGlobalsScript(int nCount)
{
    std::string sScript;
    for (int i = 0; i < nCount; i++) sScript += "var g" + std::to_string(i) + ";\n";
    return sScript + SumModule(nCount, [](int i) { return "g" + std::to_string(i); });
}

// nCount one-line functions and a module calling every one.
inline std::string ManyFunctionsScript(int nCount)
{
    std::string sScript;
    for (int i = 0; i < nCount; i++) {
        std::string sIndex = std::to_string(i);
        sScript += "function r = f" + sIndex + "(x) { r = x + " + sIndex + "; }\n";
    }
    return sScript + SumModule(nCount, [](int i) { return "f" + std::to_string(i) + "(u)"; });
}
