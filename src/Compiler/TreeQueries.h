#pragma once

struct expr;
struct stmt;

// Questions the code generator asks of a syntax tree.

// Does the expression read or write the variable of that interned name?
bool MentionsVariable(const expr* e, int nSym);

// Does the statement list call a script function anywhere?
bool CallsScriptFunction(const stmt* s);

// Does the statement list assign to a variable of that name anywhere?
bool AssignsVariable(const stmt* s, int nSym);

// Expression and statement nodes of the statement list.
int CountNodes(const stmt* s);
