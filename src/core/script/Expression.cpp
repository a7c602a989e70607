/*
 * Builds, frees and folds expression tree nodes; each node owns its malloc'd name and both
 * subtrees, so freeing a root frees everything under it.
 */
#include "script/Expression.h"

#include <cstdlib>

#include "script/Symbols.h"

namespace {

bool HasEffects(int kind, int nSym, const expr* left, const expr* right)
{
    // An assignment, or a call to a symbol past the built-ins, has an effect of its own; any other
    // node takes its operands' flag, so a root's flag covers its whole tree.
    if (expr_is_assignment(kind) || (kind == EXPR_CALL && nSym > SYM_BUILTIN_LAST)) return true;
    return (left != nullptr && left->effects) || (right != nullptr && right->effects);
}

}  // namespace

expr* expr_new(int kind, double value, char* name, expr* left, expr* right)
{
    expr* e = static_cast<expr*>(std::malloc(sizeof(expr)));
    FATAL_IF(e == NULL);
    int nSym = name != nullptr ? sym_intern(name) : SYM_NONE;
    *e = expr{kind, value, name, left, right, nSym, HasEffects(kind, nSym, left, right), 0, 0};
    return e;
}

// Iterates along left, where chains and left-grouped operators grow, so a
// long expression cannot exhaust the stack.
void expr_free(expr* e)
{
    FATAL_IF(e == NULL);
    while (e != nullptr) {
        expr* pLeft = e->left;
        if (e->right != nullptr) expr_free(e->right);
        std::free(e->name);
        std::free(e);
        e = pLeft;
    }
}

void expr_fold(expr* e)
{
    // NOT and NEG have no right operand and are given 0 for it.
    double right = e->right != nullptr ? e->right->value : 0;
    e->value = expr_apply(e->kind, e->left->value, right);
    e->kind = EXPR_CONST;
    expr_free(e->left);
    if (e->right != nullptr) expr_free(e->right);
    e->left = nullptr;
    e->right = nullptr;
}
