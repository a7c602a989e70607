#pragma once

#include <cmath>

#include "script/Assert.h"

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

// Expression node; value is a constant's value.
struct expr {
    int kind;
    double value;
    char* name;
    expr* left;
    expr* right;
    int sym;      // the interned name
    int effects;  // the subtree assigns or calls a script function
    // Where the name of a variable or call stands, as compiler messages
    // count; 0 for other nodes.
    int line;
    int column;
};

// Script-function calls nested deeper than this fail instead of exhausting
// the thread's stack.
constexpr int kMaxCallDepth = 4000;

// Operators with two operands: arithmetic, comparison, && and ||.
inline bool expr_is_binary(int kind)
{
    return (kind >= EXPR_ADD && kind <= EXPR_GE) || kind == EXPR_AND || kind == EXPR_OR;
}

inline bool expr_is_assignment(int kind)
{
    return kind == EXPR_ASSIGN || (kind >= EXPR_ADD_ASSIGN && kind <= EXPR_DIV_ASSIGN);
}

// A new node of the given kind; name is taken over, not copied.
expr* expr_new(int kind, double value, char* name, expr* left, expr* right);
void expr_free(expr* e);

// Folds an operator node whose operands are all constants into a constant.
void expr_fold(expr* e);

// Applies an operator to operand values exactly as a run does; NaN counts as
// true. Inline, so a constant kind reduces to the one operation.
inline double expr_apply(int kind, double left, double right)
{
    switch (kind) {
    case EXPR_ADD: return left + right;
    case EXPR_SUB: return left - right;
    case EXPR_MUL: return left * right;
    case EXPR_DIV: return left / right;
    case EXPR_POW: return std::pow(left, right);
    case EXPR_LT: return left < right;
    case EXPR_GT: return left > right;
    case EXPR_EQ: return left == right;
    case EXPR_LE: return left <= right;
    case EXPR_GE: return left >= right;
    case EXPR_AND: return left != 0 && right != 0;
    case EXPR_OR: return left != 0 || right != 0;
    case EXPR_NOT: return left == 0;
    case EXPR_NEG: return -left;
    default: FATAL_IF(true);
    }
}
