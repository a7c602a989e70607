/*
 * Answers the header's questions with explicit stacks instead of recursion. Roots flattens a
 * statement list, nested bodies included, into its expression roots, and AnyExpr walks every node
 * under them, skipping null pointers; the queries differ only in the visitor they pass.
 * ExpressionDepth and NestingDepth carry a depth along with each pending item.
 */
#include "Compiler/TreeQueries.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Compiler/Expression.h"
#include "Compiler/Statement.h"
#include "Compiler/Symbols.h"

namespace {

// Visits every expression node under the roots without recursion, so long
// chains cannot exhaust the stack; stops when visit returns true.
template <typename Visit>
bool AnyExpr(std::vector<const expr*> vPending, Visit visit)
{
    // vPending is taken by value and serves as the stack; children are pushed left then right, so
    // right subtrees are visited first.
    while (!vPending.empty()) {
        const expr* e = vPending.back();
        vPending.pop_back();
        if (e == nullptr) continue;
        if (visit(e)) return true;
        vPending.push_back(e->left);
        vPending.push_back(e->right);
    }
    return false;
}

// The expression roots of a statement list, nested lists included.
std::vector<const expr*> Roots(const stmt* s)
{
    std::vector<const expr*> vRoots;
    std::vector<const stmt*> vPending{s};
    while (!vPending.empty()) {
        const stmt* p = vPending.back();
        vPending.pop_back();
        for (; p != nullptr; p = p->next) {
            // All four slots are added even when null, and AnyExpr skips the nulls.
            vRoots.insert(vRoots.end(), {p->expr1, p->expr2, p->expr3, p->expr4});
            vPending.push_back(p->body1);
            vPending.push_back(p->body2);
        }
    }
    return vRoots;
}

int ExpressionDepth(const expr* pRoot, int nBase)
{
    int nDeepest = nBase;
    std::vector<std::pair<const expr*, int>> vPending{{pRoot, nBase}};
    while (!vPending.empty()) {
        auto [e, nDepth] = vPending.back();
        vPending.pop_back();
        if (e == nullptr) continue;
        nDeepest = std::max(nDeepest, nDepth);
        // When expr_is_binary holds for the kind, the left operand stays at its parent's depth.
        // For (a + b) + c at base 0, the inner sum and a sit at 0 while b and c sit at 1, so the
        // result is 1.
        vPending.push_back({e->left, expr_is_binary(e->kind) ? nDepth : nDepth + 1});
        vPending.push_back({e->right, nDepth + 1});
    }
    return nDeepest;
}

}  // namespace

bool MentionsVariable(const expr* e, int nSym)
{
    return AnyExpr({e}, [nSym](const expr* n) { return n->kind == EXPR_VAR && n->sym == nSym; });
}

bool CallsScriptFunction(const stmt* s)
{
    return AnyExpr(Roots(s), [](const expr* n) { return n->kind == EXPR_CALL && n->sym > SYM_BUILTIN_LAST; });
}

std::vector<int> AssignedVariables(const stmt* s)
{
    std::vector<int> vSyms;
    AnyExpr(Roots(s), [&vSyms](const expr* n) {
        // A name assigned several times appears once per assignment, in visiting order.
        if (expr_is_assignment(n->kind)) vSyms.push_back(n->left->sym);
        return false;
    });
    return vSyms;
}

int CountNodes(const stmt* s)
{
    int nCount = 0;
    AnyExpr(Roots(s), [&nCount](const expr*) {
        nCount++;
        return false;
    });
    return nCount;
}

int NestingDepth(const stmt* s)
{
    int nDeepest = 0;
    std::vector<std::pair<const stmt*, int>> vPending{{s, 0}};
    while (!vPending.empty()) {
        auto [p, nDepth] = vPending.back();
        vPending.pop_back();
        for (; p != nullptr; p = p->next) {
            for (const expr* e : {p->expr1, p->expr2, p->expr3, p->expr4})
                if (e != nullptr) nDeepest = std::max(nDeepest, ExpressionDepth(e, nDepth));
            // Each braced body is one level deeper than its statement, and the expressions of its
            // statements start from that level.
            vPending.push_back({p->body1, nDepth + 1});
            vPending.push_back({p->body2, nDepth + 1});
        }
    }
    return nDeepest;
}
