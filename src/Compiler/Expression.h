#pragma once

#include <vector>

class CBlockUnit;
class CVariable;
struct stmt;

enum {
    EXPR_CONST = 0,
    EXPR_VAR = 1,
    EXPR_CALL = 2,
    EXPR_ARG = 3,
    EXPR_ASSIGN = 4,
    EXPR_ADD = 5,
    EXPR_SUB = 6,
    EXPR_MUL = 7,
    EXPR_DIV = 8,
    EXPR_POW = 9,
    EXPR_LT = 10,
    EXPR_GT = 11,
    EXPR_EQ = 12,
    EXPR_LE = 13,
    EXPR_GE = 14,
    EXPR_ADD_ASSIGN = 15,
    EXPR_SUB_ASSIGN = 16,
    EXPR_MUL_ASSIGN = 17,
    EXPR_DIV_ASSIGN = 18,
    EXPR_AND = 19,
    EXPR_OR = 20,
    EXPR_NOT = 21,
    EXPR_NEG = 22,
};

// Expression node. Evaluation leaves the node's result in value, so a tree
// is also its own scratch memory.
struct expr {
    int kind;
    double value;
    char* name;
    expr* left;
    expr* right;
    int sym;         // the interned name
    CVariable* var;  // the port or global the name means when no local hides it
    stmt* def;       // the script function a call runs
    int slot;        // where on the block's stack the name was last found
    int (*eval)(expr* e);  // evaluates the node, chosen for its kind and names
};

// Script-function calls nested deeper than this fail instead of exhausting
// the thread's stack.
constexpr int kMaxCallDepth = 4000;
extern int g_nCallDepth;

// A new node of the given kind; name is taken over, not copied.
expr* expr_new(int kind, double value, char* name, expr* left, expr* right);
void expr_free(expr* e);

// Folds an operator node whose operands are all constants into a constant.
void expr_fold(expr* e);

// Evaluates the tree; 1 on success, 0 after a run-time message.
int expr_exec(expr* e);

// Prepares a tree of a compiled block for evaluation: binds each name that
// no local can hide to its port or global and each call to its function.
// vMayBeLocal[sym] tells which names some local of the block may take.
void expr_link(expr* e, const CBlockUnit& block, const std::vector<bool>& vMayBeLocal);

// Applies an operator to operand values exactly as evaluation does.
double expr_apply(int kind, double left, double right);
