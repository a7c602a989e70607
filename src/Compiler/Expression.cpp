/*
 * Creates, frees, folds and evaluates the expression trees of a block's script. A node starts with
 * EvaluateAny, which looks variables up through g_pBlock at run time. expr_link later resolves
 * static variables and library definitions and installs a per-kind evaluator, which expr_exec then
 * calls. Left spines deeper than kMaxLeftDepth run on the shared explicit stack s_vSpine, not by
 * recursion. Any failure reports a message and returns 0, and every caller stops and passes that 0
 * up.
 */
#include "Compiler/Expression.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Compiler/Compiler.h"
#include "Compiler/Statement.h"
#include "Compiler/Symbols.h"
#include "Graphics/CBlockUnit.h"
#include "Graphics/CVariable.h"
#include "Graphics/RunFlag.h"
#include "StdAfx.h"

// The number of script-function calls in progress; it is checked against kMaxCallDepth and
// restored after each body runs, whether the body succeeded or not.
int g_nCallDepth = 0;

// Evaluates any node, linked or not.
int EvaluateAny(expr* e);

namespace {

constexpr size_t kMessageSize = 256;

struct BuiltIn {
    double (*apply)(double);
    const char* pMissing;
};

double Absolute(double v) { return std::fabs(v); }

const BuiltIn kBuiltIns[] = {
    {[](double v) { return std::sin(v); }, "Error: Function sin takes 1 parameter.\n"},
    {[](double v) { return std::asin(v); }, "Error: Function asin takes 1 parameter.\n"},
    {[](double v) { return std::cos(v); }, "Error: Function cos takes 1 parameter.\n"},
    {[](double v) { return std::acos(v); }, "Error: Function acos takes 1 parameter.\n"},
    {[](double v) { return std::tan(v); }, "Error: Function tan takes 1 parameter.\n"},
    {[](double v) { return std::atan(v); }, "Error: Function atan takes 1 parameter.\n"},
    {[](double v) { return std::exp(v); }, "Error: Function exp takes 1 parameter.\n"},
    {[](double v) { return std::log(v); }, "Error: Function log takes 1 parameter.\n"},
    {[](double v) { return std::log10(v); }, "Error: Function log10 takes 1 parameter.\n"},
    {[](double v) { return std::sqrt(v); }, "Error: Function sqrt takes 1 parameter.\n"},
    {[](double v) { return std::ceil(v); }, "Error: Function ceil takes 1 parameter.\n"},
    {[](double v) { return std::floor(v); }, "Error: Function floor takes 1 parameter.\n"},
    {Absolute, "Error: Function abs takes 1 parameter.\n"},
};

static_assert(sizeof kBuiltIns / sizeof kBuiltIns[0] == SYM_BUILTIN_LAST, "one entry per built-in symbol");

const BuiltIn* FindBuiltIn(int nSym)
{
    return nSym != SYM_NONE && nSym <= SYM_BUILTIN_LAST ? &kBuiltIns[nSym - 1] : nullptr;
}

// Formats the message with the name, reports it and returns 0, so callers can write return
// Fail(...); snprintf truncates text longer than 255 characters.
int Fail(const char* pFormat, const char* pName)
{
    char szText[kMessageSize];
    std::snprintf(szText, sizeof szText, pFormat, pName);
    Message(0, 0, szText);
    return 0;
}

bool IsTrue(double v) { return v != 0; }

// Writes to the variable the target node names, looked up at run time, and copies the value into
// both the target and the assignment node, so an assignment has a value (a = b = 1).
int Store(expr* e, double v)
{
    CVariable* pVar = g_pBlock->Lookup(e->left->sym, e->left->var, e->left->slot);
    if (pVar == nullptr) return Fail("Error: Variable '%s' not defined.\n", e->left->name);
    pVar->m_dValue = v;
    e->left->value = v;
    e->value = v;
    return 1;
}

int EvalVar(expr* e)
{
    CVariable* pVar = g_pBlock->Lookup(e->sym, e->var, e->slot);
    if (pVar == nullptr) return Fail("Error: Variable '%s' not defined.\n", e->name);
    e->value = pVar->m_dValue;
    return 1;
}

// The caller has already evaluated the argument chain; only the first argument's value is used.
int CallBuiltIn(expr* e, const BuiltIn& builtIn)
{
    if (e->left == nullptr) {
        Message(0, 0, builtIn.pMissing);
        return 0;
    }
    e->value = builtIn.apply(e->left->value);
    return 1;
}

// Binds the argument values to the definition's parameter nodes.
int BindArguments(expr* e, stmt* pDef)
{
    // Parameters and arguments both form chains along left and are walked in step; f(1, 2) against
    // a definition with one parameter leaves pArg set, so the call fails.
    expr* pParam = pDef->expr1->left;
    expr* pArg = e->left;
    for (; pParam != nullptr && pArg != nullptr; pParam = pParam->left, pArg = pArg->left)
        pParam->value = pArg->value;
    if (pParam != nullptr || pArg != nullptr) return Fail("Error: Function '%s' parameter mismatch.\n", e->name);
    return 1;
}

int CallScript(expr* e)
{
    // A stopped run also ends runaway recursion, which need not loop at all.
    if (RunStopped()) return 0;
    stmt* pDef = e->def;
    if (pDef == nullptr) return Fail("Error: Function '%s' not implemented.\n", e->name);
    if (!BindArguments(e, pDef)) return 0;
    // This check comes after binding, and nothing is pushed yet when either fails.
    if (g_nCallDepth >= kMaxCallDepth) return Fail("Error: Function '%s' recursion too deep.\n", e->name);
    // A new frame holds the parameters as locals for the body; it is popped only after the result
    // has been read from it.
    g_pBlock->PshHeap();
    for (expr* pParam = pDef->expr1->left; pParam != nullptr; pParam = pParam->left)
        g_pBlock->PushLocal(pParam->name, pParam->sym, pParam->value);
    g_nCallDepth++;
    int bOk = stmt_exec(pDef);
    g_nCallDepth--;
    if (!bOk) return 0;
    // The result is the variable named by the definition's head node, looked up while the call's
    // frame is still in place.
    CVariable* pResult = g_pBlock->Lookup(pDef->expr1->sym, pDef->expr1->var, pDef->expr1->slot);
    if (pResult != nullptr) e->value = pResult->m_dValue;
    g_pBlock->PopHeap();
    if (pResult == nullptr) return Fail("Error: Variable '%s' not defined.\n", pDef->expr1->name);
    return 1;
}

int Call(expr* e)
{
    // A built-in symbol takes precedence over any script function with that symbol.
    if (const BuiltIn* pBuiltIn = FindBuiltIn(e->sym)) return CallBuiltIn(e, *pBuiltIn);
    return CallScript(e);
}

}  // namespace

// The node takes ownership of name, which expr_free releases with free. The symbol is interned
// once here, and the node keeps EvaluateAny until expr_link replaces it.
expr* expr_new(int kind, double value, char* name, expr* left, expr* right)
{
    expr* e = static_cast<expr*>(std::malloc(sizeof(expr)));
    FATAL_IF(e == NULL);
    int nSym = name != nullptr ? sym_intern(name) : SYM_NONE;
    *e = expr{kind, value, name, left, right, nSym, nullptr, nullptr, 0, EvaluateAny};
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

double expr_apply(int kind, double left, double right)
{
    // Comparisons and logic give 1 or 0; AND and OR count any nonzero value, NaN included, as
    // true, while NOT gives 1 only for 0 or -0.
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
    case EXPR_AND: return IsTrue(left) && IsTrue(right);
    case EXPR_OR: return IsTrue(left) || IsTrue(right);
    case EXPR_NOT: return left == 0;
    case EXPR_NEG: return -left;
    default: FATAL_IF(TRUE);
    }
}

void expr_fold(expr* e)
{
    // The operands must already be constants holding their values. Both subtrees are freed, so no
    // other node may still point into them. Unary kinds have no right operand and get 0.
    double right = e->right != nullptr ? e->right->value : 0;
    e->value = expr_apply(e->kind, e->left->value, right);
    e->kind = EXPR_CONST;
    expr_free(e->left);
    if (e->right != nullptr) expr_free(e->right);
    e->left = nullptr;
    e->right = nullptr;
}

namespace {

// The node's own work; its operands hold their values already.
int Compute(expr* e)
{
    switch (e->kind) {
    case EXPR_CONST:
        return 1;
    case EXPR_VAR:
        return EvalVar(e);
    // An argument node takes the value of its expression on the right; the next argument hangs on
    // left.
    case EXPR_ARG:
        e->value = e->right->value;
        return 1;
    case EXPR_CALL:
        return Call(e);
    case EXPR_ASSIGN:
        return Store(e, e->right->value);
    case EXPR_ADD_ASSIGN:
        // Compound assignments read the target's current value from the left node, which was
        // evaluated as an operand just before.
        return Store(e, e->left->value + e->right->value);
    case EXPR_SUB_ASSIGN:
        return Store(e, e->left->value - e->right->value);
    case EXPR_MUL_ASSIGN:
        return Store(e, e->left->value * e->right->value);
    case EXPR_DIV_ASSIGN:
        return Store(e, e->left->value / e->right->value);
    case EXPR_NOT:
    case EXPR_NEG:
        e->value = expr_apply(e->kind, e->left->value, 0);
        return 1;
    case EXPR_ADD: case EXPR_SUB: case EXPR_MUL: case EXPR_DIV: case EXPR_POW:
    case EXPR_LT: case EXPR_GT: case EXPR_EQ: case EXPR_LE: case EXPR_GE:
    case EXPR_AND: case EXPR_OR:
        e->value = expr_apply(e->kind, e->left->value, e->right->value);
        return 1;
    default:
        FATAL_IF(TRUE);
    }
}

// Nodes of the long left spines being evaluated, shared by nested
// evaluations; one block runs at a time.
std::vector<expr*> s_vSpine;

// Left spines (argument chains, left-grouped operators such as a + b + c + ...)
// can be as long as the script, so long ones go on an explicit stack.
const size_t kMaxLeftDepth = 64;

// Calls the node's installed evaluator: EvaluateAny before linking, a per-kind one after.
inline int Eval(expr* e) { return e->eval(e); }

int EvaluateSpine(expr* e)
{
    // The first pass walks down the spine, evaluating each right operand and pushing the node. The
    // second pass pops, so the deepest node is computed first and each node finds its left operand
    // done. This is the same order EvaluateGeneric uses. nBase lets nested spines started from
    // right operands share s_vSpine, and the resize drops whatever a failure left on it.
    const size_t nBase = s_vSpine.size();
    int bOk = 1;
    for (expr* n = e; n != nullptr && bOk; n = n->left) {
        if (n->right != nullptr) bOk = Eval(n->right);
        s_vSpine.push_back(n);
    }
    while (bOk && s_vSpine.size() > nBase) {
        expr* n = s_vSpine.back();
        s_vSpine.pop_back();
        bOk = Compute(n);
    }
    s_vSpine.resize(nBase);
    return bOk;
}

// Operands come first, right before left.
int EvaluateGeneric(expr* e, size_t nLeftDepth)
{
    if (e->right != nullptr && !Eval(e->right)) return 0;
    if (e->left != nullptr) {
        // Recursion stops after kMaxLeftDepth levels; the rest of a longer chain, such as a + b +
        // ... with 100 terms, is handled by the explicit stack.
        int bOk = nLeftDepth < kMaxLeftDepth ? EvaluateGeneric(e->left, nLeftDepth + 1) : EvaluateSpine(e->left);
        if (!bOk) return 0;
    }
    return Compute(e);
}

// The evaluators a linked tree uses, one per kind, each with its operands
// evaluated in place.
int EvalConst(expr*) { return 1; }

int EvalStaticVar(expr* e)
{
    // Reads the variable that expr_link resolved and skips the run-time lookup; it is installed
    // only when no local can hide the name.
    e->value = e->var->m_dValue;
    return 1;
}


template <int kKind>
int EvalBinary(expr* e)
{
    // Right before left, as in EvaluateGeneric, so side effects inside operands happen in the same
    // order under either evaluator.
    if (!Eval(e->right) || !Eval(e->left)) return 0;
    e->value = expr_apply(kKind, e->left->value, e->right->value);
    return 1;
}

template <int kKind>
int EvalUnary(expr* e)
{
    if (!Eval(e->left)) return 0;
    e->value = expr_apply(kKind, e->left->value, 0);
    return 1;
}

template <int kKind>
int EvalAssign(expr* e)
{
    if (!Eval(e->right) || !Eval(e->left)) return 0;
    double v = e->right->value;
    // Maps a compound kind to its operator by offset, e.g. EXPR_SUB_ASSIGN to EXPR_SUB; both enum
    // runs must list ADD, SUB, MUL and DIV in the same order.
    if (kKind != EXPR_ASSIGN) v = expr_apply(kKind - (EXPR_ADD_ASSIGN - EXPR_ADD), e->left->value, v);
    // A target that may be a local goes through Store's lookup; a static target is written
    // directly.
    if (e->left->eval != EvalStaticVar) return Store(e, v);
    e->left->var->m_dValue = v;
    e->left->value = v;
    e->value = v;
    return 1;
}

int EvalArg(expr* e)
{
    // Evaluates this argument and then, recursively, the rest of the chain. expr_link gives the
    // nodes of chains longer than kMaxLeftDepth EvalSpine instead.
    if (!Eval(e->right)) return 0;
    if (e->left != nullptr && !Eval(e->left)) return 0;
    e->value = e->right->value;
    return 1;
}

int EvalCall(expr* e)
{
    // All arguments are evaluated before the call, and a script call then binds their values.
    if (e->left != nullptr && !Eval(e->left)) return 0;
    return Call(e);
}

int EvalSpine(expr* e) { return EvaluateSpine(e); }

using Evaluator = int (*)(expr*);

// bStaticName selects the direct variable read; expr_link passes true only when it found a static
// variable and no local can hide the name.
Evaluator EvaluatorFor(const expr* e, bool bStaticName)
{
    switch (e->kind) {
    case EXPR_CONST: return EvalConst;
    case EXPR_VAR: return bStaticName ? EvalStaticVar : EvalVar;
    case EXPR_CALL: return EvalCall;
    case EXPR_ARG: return EvalArg;
    case EXPR_ASSIGN: return EvalAssign<EXPR_ASSIGN>;
    case EXPR_ADD_ASSIGN: return EvalAssign<EXPR_ADD_ASSIGN>;
    case EXPR_SUB_ASSIGN: return EvalAssign<EXPR_SUB_ASSIGN>;
    case EXPR_MUL_ASSIGN: return EvalAssign<EXPR_MUL_ASSIGN>;
    case EXPR_DIV_ASSIGN: return EvalAssign<EXPR_DIV_ASSIGN>;
    case EXPR_ADD: return EvalBinary<EXPR_ADD>;
    case EXPR_SUB: return EvalBinary<EXPR_SUB>;
    case EXPR_MUL: return EvalBinary<EXPR_MUL>;
    case EXPR_DIV: return EvalBinary<EXPR_DIV>;
    case EXPR_POW: return EvalBinary<EXPR_POW>;
    case EXPR_LT: return EvalBinary<EXPR_LT>;
    case EXPR_GT: return EvalBinary<EXPR_GT>;
    case EXPR_EQ: return EvalBinary<EXPR_EQ>;
    case EXPR_LE: return EvalBinary<EXPR_LE>;
    case EXPR_GE: return EvalBinary<EXPR_GE>;
    case EXPR_AND: return EvalBinary<EXPR_AND>;
    case EXPR_OR: return EvalBinary<EXPR_OR>;
    case EXPR_NOT: return EvalUnary<EXPR_NOT>;
    case EXPR_NEG: return EvalUnary<EXPR_NEG>;
    default: FATAL_IF(TRUE);
    }
}

}  // namespace

int EvaluateAny(expr* e) { return EvaluateGeneric(e, 0); }

int expr_exec(expr* e)
{
    FATAL_IF(e == NULL);
    return Eval(e);
}

void expr_link(expr* e, const CBlockUnit& block, const std::vector<bool>& vMayBeLocal)
{
    // Walks the left spine iteratively and recurses only into right operands. vMayBeLocal is
    // indexed by symbol, and symbols beyond its size count as never local.
    std::vector<expr*> vSpine;
    for (expr* n = e; n != nullptr; n = n->left) vSpine.push_back(n);
    for (size_t i = 0; i < vSpine.size(); i++) {
        expr* n = vSpine[i];
        bool bMayBeLocal = static_cast<size_t>(n->sym) < vMayBeLocal.size() && vMayBeLocal[n->sym];
        if (n->kind == EXPR_VAR) n->var = block.FindStatic(n->sym);
        // Only calls that are not built-ins look up a library definition; built-ins are resolved
        // by symbol when they are called.
        if (n->kind == EXPR_CALL && n->sym > SYM_BUILTIN_LAST) n->def = block.GetLibrary(n->name);
        // A node with more than kMaxLeftDepth nodes from it to the end of the spine gets
        // EvalSpine, which computes those nodes iteratively, so evaluation never recurses deeper
        // than that along left.
        bool bLongSpine = vSpine.size() - i > kMaxLeftDepth;
        n->eval = bLongSpine ? EvalSpine : EvaluatorFor(n, n->var != nullptr && !bMayBeLocal);
        if (n->right != nullptr) expr_link(n->right, block, vMayBeLocal);
    }
}
