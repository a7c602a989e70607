#pragma once

#include <string>

#include "Compiler/TreeQueries.h"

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
