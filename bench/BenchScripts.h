#pragma once

#include <string>

#include "Compiler/Expression.h"
#include "Compiler/Statement.h"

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

// Every expression node of a statement list, nested lists included.
inline int CountNodes(const expr* e)
{
    return e == nullptr ? 0 : 1 + CountNodes(e->left) + CountNodes(e->right);
}

inline int CountNodes(const stmt* s)
{
    int n = 0;
    for (; s != nullptr; s = s->next)
        n += CountNodes(s->expr1) + CountNodes(s->expr2) + CountNodes(s->expr3) + CountNodes(s->expr4) +
             CountNodes(s->body1) + CountNodes(s->body2);
    return n;
}
