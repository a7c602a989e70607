/*
 * Allocates zeroed statement nodes and frees whole statement trees along with their expressions.
 */
#include "script/Statement.h"

#include <cstdlib>

#include "script/Assert.h"
#include "script/Expression.h"

stmt* stmt_new(int kind)
{
    // calloc leaves every pointer null, so a new node has no expressions, bodies or next until the
    // parser sets them.
    stmt* s = static_cast<stmt*>(std::calloc(1, sizeof(stmt)));
    FATAL_IF(s == NULL);
    s->kind = kind;
    return s;
}

// Iterates along next, so a long statement list cannot exhaust the stack.
void stmt_free(stmt* s)
{
    FATAL_IF(s == NULL);
    while (s != nullptr) {
        stmt* pNext = s->next;
        expr* vExprs[] = {s->expr1, s->expr2, s->expr3, s->expr4};
        for (expr* e : vExprs)
            if (e != nullptr) expr_free(e);
        // Only nested bodies recurse, so nesting depth costs stack while list length does not.
        if (s->body1 != nullptr) stmt_free(s->body1);
        if (s->body2 != nullptr) stmt_free(s->body2);
        std::free(s);
        s = pNext;
    }
}
