#pragma once

#include <utility>
#include <vector>

struct expr;
struct stmt;

// What the code generator asks of a statement list, found in one walk.
struct TreeFacts {
    bool bCallsScriptFunction = false;  // anywhere, nested lists included
    int nNodes = 0;                     // expression nodes, nested lists included
    int nConstants = 0;                 // constant nodes among them
    // How deeply the list nests, in the levels a recursive walk of it takes:
    // braced bodies, operands and arguments, but not the left-grouped chains
    // of binary operators, which are walked with a loop.
    int nDepth = 0;
};

// Questions about syntax trees, answered without recursion, so long chains
// cannot exhaust the stack. The walks' scratch is kept between questions, so
// once warm a walk allocates nothing.
class TreeQueries {
public:
    // The facts of the statement list; the interned names it assigns to are
    // appended to pAssigned unless it is null.
    TreeFacts Survey(const stmt* s, std::vector<int>* pAssigned = nullptr);

    // Does the expression read or write the variable of that interned name?
    bool MentionsVariable(const expr* e, int nSym);

private:
    std::vector<std::pair<const stmt*, int>> m_vStatements;  // lists still to walk, with their depth
    std::vector<std::pair<const expr*, int>> m_vExpressions;  // nodes still to walk, with their depth
};

// Expression nodes of the statement list, nested lists included.
int CountNodes(const stmt* s);
