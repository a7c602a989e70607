/*
 * Declares the statement kinds and the one node type shared by all of them. Each kind sets only
 * the expression and body pointers it needs and leaves the others null.
 */
#pragma once

struct expr;

enum {
    STMT_EXPR = 0,
    STMT_VAR = 1,
    STMT_IF = 2,
    STMT_IF_ELSE = 3,
    STMT_IF_ELSE_EXPR = 4,
    STMT_IF_EXPR = 5,
    STMT_IF_EXPR_ELSE = 6,
    STMT_IF_EXPR_ELSE_EXPR = 7,
    STMT_FOR = 8,
    STMT_FOR_EXPR = 9,
    STMT_WHILE = 10,
    STMT_WHILE_EXPR = 11,
    STMT_BLOCK = 12,
};

// Statement node; a statement list is a chain through next.
struct stmt {
    int kind;
    expr* expr1;
    expr* expr2;
    expr* expr3;
    expr* expr4;
    stmt* body1;
    stmt* body2;
    stmt* next;
};

stmt* stmt_new(int kind);
void stmt_free(stmt* s);
