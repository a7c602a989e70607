#pragma once

#include <cstdint>
#include <string>

// A well-formed script drawn from the seed; the same seed always gives the
// same text. It holds the module [y, z] = M(u, v) over the globals k, g and h,
// and a few script functions: nested expressions of every operator,
// assignments inside expressions, calls, definitions that shadow, scopes,
// every form of if, and loops and recursion that end. Now and then it reads
// an undefined name, redefines a variable or miscounts arguments, so that
// runs fail too.
std::string RandomScript(uint32_t nSeed);
