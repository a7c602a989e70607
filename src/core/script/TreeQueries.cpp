/*
 * Walks statement lists and expressions with two explicit stacks. Survey first flattens every list
 * and nested body into expression roots tagged with a depth, then walks those expressions to count
 * nodes and track depth; MentionsVariable reuses the expression stack. Each walk resets the
 * scratch when it starts, so one TreeQueries cannot serve two walks at once.
 */
#include "script/TreeQueries.h"

#include <algorithm>

#include "script/Expression.h"
#include "script/Statement.h"
#include "script/Symbols.h"

TreeFacts TreeQueries::Survey(const stmt* s, std::vector<int>* pAssigned)
{
    TreeFacts facts;
    // Each body is pushed one level deeper than its list. A null body is pushed as well and ends
    // at once in the for condition.
    m_vStatements.assign(1, {s, 0});
    m_vExpressions.clear();
    while (!m_vStatements.empty()) {
        auto [p, nDepth] = m_vStatements.back();
        m_vStatements.pop_back();
        for (; p != nullptr; p = p->next) {
            for (const expr* e : {p->expr1, p->expr2, p->expr3, p->expr4}) m_vExpressions.push_back({e, nDepth});
            m_vStatements.push_back({p->body1, nDepth + 1});
            m_vStatements.push_back({p->body2, nDepth + 1});
        }
    }
    while (!m_vExpressions.empty()) {
        auto [e, nDepth] = m_vExpressions.back();
        m_vExpressions.pop_back();
        if (e == nullptr) continue;
        facts.nNodes++;
        facts.nConstants += e->kind == EXPR_CONST;
        facts.nDepth = std::max(facts.nDepth, nDepth);
        if (e->kind == EXPR_CALL && e->sym > SYM_BUILTIN_LAST) facts.bCallsScriptFunction = true;
        // The assigned name is read from the assignment's left operand.
        if (pAssigned != nullptr && expr_is_assignment(e->kind)) pAssigned->push_back(e->left->sym);
        // A binary node's left operand keeps its depth and each right operand goes one deeper. So
        // a+b+c+d, grouped as ((a+b)+c)+d, reaches depth 1 rather than 3.
        m_vExpressions.push_back({e->left, expr_is_binary(e->kind) ? nDepth : nDepth + 1});
        m_vExpressions.push_back({e->right, nDepth + 1});
    }
    return facts;
}

bool TreeQueries::MentionsVariable(const expr* e, int nSym)
{
    m_vExpressions.assign(1, {e, 0});
    while (!m_vExpressions.empty()) {
        const expr* n = m_vExpressions.back().first;
        m_vExpressions.pop_back();
        if (n == nullptr) continue;
        if (n->kind == EXPR_VAR && n->sym == nSym) return true;
        m_vExpressions.push_back({n->left, 0});
        m_vExpressions.push_back({n->right, 0});
    }
    return false;
}

// Uses a TreeQueries made for the call, so each call allocates its scratch anew.
int CountNodes(const stmt* s) { return TreeQueries().Survey(s).nNodes; }
