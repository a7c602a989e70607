/*
 * Warns about variables and functions a script uses but never provides. Each function definition,
 * and then the module body, is collected on its own into declared names and use nodes, and each
 * routine keeps its first unprovided use of each name. Warnings go out in text order and only
 * warn; nothing here stops the run.
 */
#include "script/UndeclaredNames.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "script/BuiltIns.h"
#include "script/Expression.h"
#include "script/ScriptHost.h"
#include "script/Statement.h"

namespace {

const char kUnknownVariable[] = "Warning: Variable '%s' is not declared; the run stops with an error if it gets here.\n";
const char kUnknownFunction[] = "Warning: Function '%s' is not defined; the run stops with an error if it gets here.\n";

// What one routine declares itself and the variable and call nodes it uses.
struct RoutineNames {
    std::unordered_set<int> setDeclared;
    std::vector<const expr*> vUses;
};

// Walked with explicit stacks, so long lists and chains cannot exhaust the
// thread's stack.
void Collect(const stmt* pBody, RoutineNames& names)
{
    std::vector<const stmt*> vLists{pBody};
    std::vector<const expr*> vExprs;
    while (!vLists.empty()) {
        const stmt* s = vLists.back();
        vLists.pop_back();
        for (; s != nullptr; s = s->next) {
            // A var statement declares its plain variable or, with an initializer, the
            // assignment's left operand. A declaration anywhere in the routine counts for every
            // use in it, before or after.
            if (s->kind == STMT_VAR)
                names.setDeclared.insert(s->expr1->kind == EXPR_ASSIGN ? s->expr1->left->sym : s->expr1->sym);
            for (const expr* e : {s->expr1, s->expr2, s->expr3, s->expr4})
                if (e != nullptr) vExprs.push_back(e);
            for (const stmt* pInner : {s->body1, s->body2})
                if (pInner != nullptr) vLists.push_back(pInner);
        }
    }
    while (!vExprs.empty()) {
        const expr* e = vExprs.back();
        vExprs.pop_back();
        // Only variable and call nodes are uses. Operators are walked only to reach their
        // operands.
        if (e->kind == EXPR_VAR || e->kind == EXPR_CALL) names.vUses.push_back(e);
        for (const expr* pOperand : {e->left, e->right})
            if (pOperand != nullptr) vExprs.push_back(pOperand);
    }
}

bool Provided(const ScriptHost& host, const RoutineNames& names, const expr* e)
{
    // A call is provided by a built-in or a script function. A variable is provided by the
    // routine's own declarations or by a port or global cell.
    if (e->kind == EXPR_CALL) return FindBuiltIn(e->sym) != nullptr || host.FindFunction(e->sym) >= 0;
    return names.setDeclared.count(e->sym) != 0 || host.FindCell(e->sym) != nullptr;
}

bool Before(const expr* a, const expr* b) { return a->line != b->line ? a->line < b->line : a->column < b->column; }

// Each name unknown to the routine once, at its first use there.
void AddUnknown(const ScriptHost& host, RoutineNames& names, std::vector<const expr*>& vUnknown)
{
    // Uses are gathered in walk order, so they are sorted by position first, which puts each
    // warning at the name's first use in the text.
    std::stable_sort(names.vUses.begin(), names.vUses.end(), Before);
    std::unordered_set<int> setFound;
    for (const expr* e : names.vUses)
        if (!Provided(host, names, e) && setFound.insert(e->sym).second) vUnknown.push_back(e);
}

}  // namespace

void WarnUndeclaredNames(ScriptHost& host)
{
    std::vector<const expr*> vUnknown;
    for (size_t i = 0; i < host.FunctionCount(); i++) {
        // The definition statement declares the result; the parameters hang
        // on the result's node.
        const stmt* pDef = host.FunctionDefinition(i);
        RoutineNames names;
        for (const expr* pParam = pDef->expr1->left; pParam != nullptr; pParam = pParam->left)
            names.setDeclared.insert(pParam->sym);
        Collect(pDef, names);
        AddUnknown(host, names, vUnknown);
    }
    // The module body declares nothing but its own var statements; names it shares with functions
    // come only from ports and globals.
    RoutineNames module;
    Collect(host.ModuleBody(), module);
    AddUnknown(host, module, vUnknown);
    // In the order of the text, whichever routine comes first.
    std::stable_sort(vUnknown.begin(), vUnknown.end(), Before);
    for (const expr* e : vUnknown) {
        // The text is chosen by the node kind, and the use is named by its name string.
        const char* pFormat = e->kind == EXPR_CALL ? kUnknownFunction : kUnknownVariable;
        host.FormattedMessage(static_cast<unsigned>(e->line), static_cast<unsigned>(e->column), pFormat, e->name);
    }
}
