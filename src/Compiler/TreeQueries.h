#pragma once

#include <vector>

struct expr;
struct stmt;

// Questions the code generator asks of a syntax tree.

// Does the expression read or write the variable of that interned name?
bool MentionsVariable(const expr* e, int nSym);

// Does the statement list call a script function anywhere?
bool CallsScriptFunction(const stmt* s);

// The interned names the statement list assigns to anywhere.
std::vector<int> AssignedVariables(const stmt* s);

// Expression nodes of the statement list, nested lists included.
int CountNodes(const stmt* s);

// How deeply the statement list nests, in the levels a recursive walk of it
// takes: braced bodies, operands and arguments, but not the left-grouped
// chains of binary operators, which are walked with a loop.
int NestingDepth(const stmt* s);
