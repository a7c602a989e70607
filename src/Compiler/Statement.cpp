/*
 * Runs and frees the statement trees of a compiled script. Statements form lists through next, and
 * Run dispatches one statement on its kind, evaluating each condition with expr_exec and then
 * reading its result from the condition node's value. Braced bodies and each loop iteration run
 * between PshStack and PopStack, so locals that Define adds there last only for that scope. Every
 * runner returns 1 on success and 0 on the first failure, which stops the enclosing list at once.
 */
#include "Compiler/Statement.h"

#include <cstdio>
#include <cstdlib>

#include "Compiler/Compiler.h"
#include "Compiler/Expression.h"
#include "Graphics/CBlockUnit.h"
#include "Graphics/RunFlag.h"
#include "StdAfx.h"

namespace {

// Any nonzero value counts as true, NaN included, because NaN compares unequal to 0.
bool IsTrue(double v) { return v != 0; }

int RunInScope(stmt* pBody)
{
    PshStack();
    if (!stmt_exec(pBody)) return 0;
    PopStack();
    return 1;
}

// The name node of a definition: the bare name or the assignment's target.
const expr* DefinedName(const expr* e)
{
    if (e->kind == EXPR_VAR) return e;
    if (e->kind == EXPR_ASSIGN) return e->left;
    FATAL_IF(TRUE);
}

// One var statement (or a function's definition statement): each definition
// of the chain through body1 in turn.
int Define(stmt* s)
{
    // The definitions of one var statement hang on body1, not next: for var a = 1, b the first
    // statement's body1 holds b.
    for (stmt* pDef = s; pDef != nullptr; pDef = pDef->body1) {
        const expr* pName = DefinedName(pDef->expr1);
        // Only the innermost scope is searched, so a local may hide an outer variable of the same
        // name but may not repeat one of its own scope.
        if (g_pBlock->LookupInnermost(pName->sym, pName->var) != nullptr) {
            char szText[256];
            std::snprintf(szText, sizeof szText, "error: redefinition of variable '%s'.\n", pName->name);
            Message(0, 0, szText);
            return 0;
        }
        // The local is pushed before its expression runs, so an assignment's target resolves to
        // the new local.
        g_pBlock->PushLocal(pName->name, pName->sym, 0);
        if (!expr_exec(pDef->expr1)) return 0;
    }
    return 1;
}

// Runs either a braced body in a scope or a single expression.
int Branch(stmt* pBody, expr* pExpr)
{
    if (pExpr != nullptr) return expr_exec(pExpr);
    return RunInScope(pBody);
}

// Each iteration has a scope of its own, which also holds the step and the
// next test of the condition.
int Loop(expr* pCondition, expr* pStep, stmt* pBody, expr* pBodyExpr)
{
    // The condition is tested once before the first iteration, outside any iteration scope; a
    // false first test runs neither body nor step.
    if (!expr_exec(pCondition)) return 0;
    while (IsTrue(pCondition->value)) {
        // Checked before each iteration; a true result ends the loop as a failure.
        if (RunStopped()) return 0;
        PshStack();
        if (pBodyExpr != nullptr ? !expr_exec(pBodyExpr) : !stmt_exec(pBody)) return 0;
        if (pStep != nullptr && !expr_exec(pStep)) return 0;
        if (!expr_exec(pCondition)) return 0;
        PopStack();
    }
    return 1;
}

int Run(stmt* s)
{
    switch (s->kind) {
    case STMT_EXPR:
        return expr_exec(s->expr1);
    case STMT_VAR:
        return Define(s);
    case STMT_IF:
        if (!expr_exec(s->expr1)) return 0;
        return IsTrue(s->expr1->value) ? RunInScope(s->body1) : 1;
    case STMT_IF_ELSE:
        if (!expr_exec(s->expr1)) return 0;
        return RunInScope(IsTrue(s->expr1->value) ? s->body1 : s->body2);
    case STMT_IF_ELSE_EXPR:
        if (!expr_exec(s->expr1)) return 0;
        return IsTrue(s->expr1->value) ? Branch(s->body1, nullptr) : Branch(nullptr, s->expr2);
    case STMT_IF_EXPR:
        if (!expr_exec(s->expr1)) return 0;
        return IsTrue(s->expr1->value) ? expr_exec(s->expr2) : 1;
    case STMT_IF_EXPR_ELSE:
        if (!expr_exec(s->expr1)) return 0;
        return IsTrue(s->expr1->value) ? Branch(nullptr, s->expr2) : Branch(s->body1, nullptr);
    case STMT_IF_EXPR_ELSE_EXPR:
        if (!expr_exec(s->expr1)) return 0;
        return expr_exec(IsTrue(s->expr1->value) ? s->expr2 : s->expr3);
    case STMT_FOR:
        // The initializer runs once, in the enclosing scope, before Loop's first test.
        return expr_exec(s->expr1) && Loop(s->expr2, s->expr3, s->body1, nullptr);
    case STMT_FOR_EXPR:
        return expr_exec(s->expr1) && Loop(s->expr2, s->expr3, nullptr, s->expr4);
    case STMT_WHILE:
        return Loop(s->expr1, nullptr, s->body1, nullptr);
    case STMT_WHILE_EXPR:
        return Loop(s->expr1, nullptr, nullptr, s->expr2);
    case STMT_BLOCK:
        return RunInScope(s->body1);
    // Kinds without a case do nothing and succeed.
    default:
        return 1;
    }
}

}  // namespace

stmt* stmt_new(int kind)
{
    // calloc zeroes the node, so every expression, body and next pointer starts null.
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
        // Bodies are freed recursively; only the next chain is walked by the loop.
        if (s->body1 != nullptr) stmt_free(s->body1);
        if (s->body2 != nullptr) stmt_free(s->body2);
        std::free(s);
        s = pNext;
    }
}

int stmt_exec(stmt* s)
{
    for (; s != nullptr; s = s->next)
        if (!Run(s)) return 0;
    return 1;
}
