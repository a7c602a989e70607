/*
 * Runs a compiled function block's module body by walking its statement and expression trees
 * directly, with locals kept in a ReferenceLocals stack over the block's own variables.
 * ReferenceExecuteBlock builds one Evaluator per run. Its RunList passes each statement to Run,
 * which sends each kind to Define, Loop, RunIf or RunScoped, while expressions go through Eval to
 * Read, Assign and Call. A braced scope pushes a scope mark, and a script function call pushes a
 * frame mark with its parameters added as locals above it. A run-time fault is reported through
 * the BlockScriptHost at the failing node's line and column, and its 0 unwinds every level.
 */
#include "ReferenceEvaluator.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "script/Expression.h"
#include "script/RunFlag.h"
#include "script/Statement.h"
#include "model/CBlockUnit.h"
#include "model/BlockScriptHost.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"

// Every node yields its value through an out parameter and never writes into
// the tree, which the block's own evaluator shares. Each function returns 1 on
// success and 0 once a run-time message is out or the run was stopped.
namespace {

// Any nonzero value counts as true, and so does NaN, since NaN != 0 holds.
bool IsTrue(double v) { return v != 0; }

// A one-argument built-in, found by its exact name.
struct BuiltIn {
    const char* pName;
    double (*apply)(double);
};

// Each entry maps one double to one double; abs goes to std::fabs.
const BuiltIn kBuiltIns[] = {
    {"sin", [](double v) { return std::sin(v); }},     {"asin", [](double v) { return std::asin(v); }},
    {"cos", [](double v) { return std::cos(v); }},     {"acos", [](double v) { return std::acos(v); }},
    {"tan", [](double v) { return std::tan(v); }},     {"atan", [](double v) { return std::atan(v); }},
    {"exp", [](double v) { return std::exp(v); }},     {"log", [](double v) { return std::log(v); }},
    {"log10", [](double v) { return std::log10(v); }}, {"sqrt", [](double v) { return std::sqrt(v); }},
    {"ceil", [](double v) { return std::ceil(v); }},   {"floor", [](double v) { return std::floor(v); }},
    {"abs", [](double v) { return std::fabs(v); }},
};

// A linear strcmp search that gives null for any name outside the table, which sends the call on
// to the block's library.
const BuiltIn* FindBuiltIn(const char* pName)
{
    for (const BuiltIn& builtIn : kBuiltIns)
        if (std::strcmp(builtIn.pName, pName) == 0) return &builtIn;
    return nullptr;
}

// Gives the binary operator that combines the old target with the source. Assign calls it only for
// the four compound kinds, so EXPR_DIV_ASSIGN is the one that reaches the default.
int CompoundOperator(int kind)
{
    switch (kind) {
    case EXPR_ADD_ASSIGN: return EXPR_ADD;
    case EXPR_SUB_ASSIGN: return EXPR_SUB;
    case EXPR_MUL_ASSIGN: return EXPR_MUL;
    default: return EXPR_DIV;
    }
}

// A definition's name node carries the parameter list on its left.
std::vector<const char*> Parameters(const stmt* pDef)
{
    std::vector<const char*> vNames;
    // Follows the parameter nodes through left and collects their names in order; a definition
    // without parameters gives an empty vector.
    for (const expr* pParam = pDef->expr1->left; pParam != nullptr; pParam = pParam->left)
        vNames.push_back(pParam->name);
    return vNames;
}

class Evaluator {
public:
    // The host gets the run's time along with the block; the locals start empty, with no mark.
    Evaluator(CBlockUnit& block, double dTime) : m_block(block), m_host(block, dTime), m_locals(block) {}

    // Said at the name or call that failed.
    int Fail(const char* pFormat, const char* pName, const expr* pAt)
    {
        // The place comes from the node itself, and returning 0 lets callers write return
        // Fail(...).
        m_host.FormattedMessage(static_cast<unsigned>(pAt->line), static_cast<unsigned>(pAt->column), pFormat, pName);
        return 0;
    }

    // The variable a name node means where it stands.
    double* Find(const expr* pName)
    {
        // With bInnermost false the search covers the current frame and then the block's globals
        // and ports, so only an undeclared name gets the message and null.
        double* pCell = m_locals.Find(pName->name, false);
        if (pCell == nullptr) Fail("Error: Variable '%s' not defined.\n", pName->name, pName);
        return pCell;
    }

    int Read(const expr* pName, double& v)
    {
        const double* pCell = Find(pName);
        if (pCell == nullptr) return 0;
        // The value is copied at once, because a cell pointer may not outlive the next AddStack or
        // pop.
        v = *pCell;
        return 1;
    }

    // The source first, then the target is read, then written.
    int Assign(const expr* e, double& v)
    {
        double dSource;
        if (!Eval(e->right, dSource)) return 0;
        // The target is looked up only after the source is done, because a call in the source adds
        // locals and pops a frame, and either could leave an earlier cell pointer stale.
        double* pTarget = Find(e->left);
        if (pTarget == nullptr) return 0;
        // For x += 2 with x at 3, expr_apply(EXPR_ADD, 3, 2) gives 5, which is stored and is also
        // the expression's value.
        v = e->kind == EXPR_ASSIGN ? dSource : expr_apply(CompoundOperator(e->kind), *pTarget, dSource);
        *pTarget = v;
        return 1;
    }

    // The argument values in source order.
    int EvalArguments(const expr* pArgs, std::vector<double>& vValues)
    {
        // Arguments are chained through left, with each value on right, so a null list gives no
        // arguments; the first failing argument stops the rest.
        for (const expr* pArg = pArgs; pArg != nullptr; pArg = pArg->left) {
            double v;
            if (!Eval(pArg->right, v)) return 0;
            vValues.push_back(v);
        }
        return 1;
    }

    int CallBuiltIn(const BuiltIn& builtIn, const expr* e, const std::vector<double>& vArgs, double& v)
    {
        // Only an empty argument list is refused; with two or more arguments, only the first is
        // used.
        if (vArgs.empty()) return Fail("Error: Function %s takes 1 parameter.\n", builtIn.pName, e);
        v = builtIn.apply(vArgs[0]);
        return 1;
    }

    int CallScript(const expr* e, const std::vector<double>& vArgs, double& v)
    {
        // Checked before every script call, so a stopped run ends even in deep recursion.
        if (RunStopped()) return 0;
        const stmt* pDef = m_block.GetLibrary(e->name);
        if (pDef == nullptr) return Fail("Error: Function '%s' not implemented.\n", e->name, e);
        std::vector<const char*> vParams = Parameters(pDef);
        // The counts must match exactly: two(u) against two(a, b) fails here.
        if (vParams.size() != vArgs.size()) return Fail("Error: Function '%s' parameter mismatch.\n", e->name, e);
        // The depth limit is checked before any frame is pushed.
        if (m_nCallDepth >= kMaxCallDepth) return Fail("Error: Function '%s' recursion too deep.\n", e->name, e);
        // The frame mark hides the caller's locals, because Find stops at the latest frame mark,
        // while the block's globals and ports stay visible.
        m_locals.PshHeap();
        for (size_t i = 0; i < vParams.size(); i++) m_locals.AddStack(vParams[i], vArgs[i]);
        m_nCallDepth++;
        int bOk = RunList(pDef);
        // Decremented whether or not the body succeeded.
        m_nCallDepth--;
        // The result is read through the definition's name node while the frame is still open. On
        // failure the frame is left in place: a 0 ends the whole run, and the locals go with the
        // Evaluator.
        if (!bOk || !Read(pDef->expr1, v)) return 0;
        m_locals.PopHeap();
        return 1;
    }

    int Call(const expr* e, double& v)
    {
        std::vector<double> vArgs;
        // Arguments are evaluated before the name is resolved, so an argument's fault is reported
        // ahead of an unknown function.
        if (!EvalArguments(e->left, vArgs)) return 0;
        // Built-ins are resolved first, so a library function with a built-in's name is not
        // reached from here.
        if (const BuiltIn* pBuiltIn = FindBuiltIn(e->name)) return CallBuiltIn(*pBuiltIn, e, vArgs, v);
        return CallScript(e, vArgs, v);
    }

    // Operands right before left; && and || evaluate both.
    int Eval(const expr* e, double& v)
    {
        switch (e->kind) {
        case EXPR_CONST:
            v = e->value;
            return 1;
        case EXPR_VAR:
            return Read(e, v);
        case EXPR_CALL:
            return Call(e, v);
        case EXPR_ASSIGN: case EXPR_ADD_ASSIGN: case EXPR_SUB_ASSIGN: case EXPR_MUL_ASSIGN: case EXPR_DIV_ASSIGN:
            return Assign(e, v);
        case EXPR_NOT: case EXPR_NEG: {
            double dOperand;
            if (!Eval(e->left, dOperand)) return 0;
            // Unary kinds use only the left operand; 0 fills the unused right slot.
            v = expr_apply(e->kind, dOperand, 0);
            return 1;
        }
        default: {
            double dLeft, dRight;
            // The right side is evaluated first, so when both sides fail, the right side's message
            // is the one given.
            if (!Eval(e->right, dRight) || !Eval(e->left, dLeft)) return 0;
            v = expr_apply(e->kind, dLeft, dRight);
            return 1;
        }
        }
    }

    // Evaluates for the side effects and drops the value.
    int Exec(const expr* e)
    {
        double v;
        return Eval(e, v);
    }

    int Test(const expr* e, bool& bTrue)
    {
        double v;
        if (!Eval(e, v)) return 0;
        bTrue = IsTrue(v);
        return 1;
    }

    int RunScoped(const stmt* pBody)
    {
        // On failure the scope mark stays pushed, as the whole run unwinds.
        m_locals.PshStack();
        if (!RunList(pBody)) return 0;
        m_locals.PopStack();
        return 1;
    }

    // Each definition of the chain: the name must be new to the innermost scope,
    // and exists (as 0) while its initialiser runs.
    int Define(const stmt* s)
    {
        for (const stmt* pDef = s; pDef != nullptr; pDef = pDef->body1) {
            // A definition with an initialiser is an assignment node with the name on its left;
            // without one, the node is the name itself.
            const expr* pName = pDef->expr1->kind == EXPR_ASSIGN ? pDef->expr1->left : pDef->expr1;
            // At the top level, with no mark, the block's globals and ports count as part of the
            // innermost scope, so declaring a global's name there is a redefinition.
            if (m_locals.Find(pName->name, true) != nullptr)
                return Fail("error: redefinition of variable '%s'.\n", pName->name, pName);
            // The name exists at 0 before the initialiser runs: in var a = a + 1, a reads 0 and
            // ends at 1. Without an initialiser, Exec just reads the bare name's 0.
            m_locals.AddStack(pName->name, 0);
            if (!Exec(pDef->expr1)) return 0;
        }
        return 1;
    }

    // An iteration's scope stays open over the step and the next test.
    int Loop(const expr* pCondition, const expr* pStep, const stmt* pBody, const expr* pBodyExpr)
    {
        bool bTrue;
        // The condition is tested before the first pass, so a false one runs the body zero times.
        if (!Test(pCondition, bTrue)) return 0;
        while (bTrue) {
            // Checked on every pass, so an endless loop still ends once the run is stopped.
            if (RunStopped()) return 0;
            // Each pass gets a fresh scope, so a body can declare the same var every time without
            // a redefinition message.
            m_locals.PshStack();
            // Exactly one form of body is used: the expression when pBodyExpr is non-null,
            // otherwise the braced list.
            if (pBodyExpr != nullptr ? !Exec(pBodyExpr) : !RunList(pBody)) return 0;
            if (pStep != nullptr && !Exec(pStep)) return 0;
            if (!Test(pCondition, bTrue)) return 0;
            m_locals.PopStack();
        }
        return 1;
    }

    // Braced branches run in a scope, expression branches without one.
    int RunIf(const stmt* s)
    {
        bool bTrue;
        if (!Test(s->expr1, bTrue)) return 0;
        // body1 and body2 are braced lists, run in a scope, while expr2 and expr3 are single
        // expressions; each kind pairs them differently.
        switch (s->kind) {
        case STMT_IF: return bTrue ? RunScoped(s->body1) : 1;
        case STMT_IF_ELSE: return RunScoped(bTrue ? s->body1 : s->body2);
        case STMT_IF_ELSE_EXPR: return bTrue ? RunScoped(s->body1) : Exec(s->expr2);
        case STMT_IF_EXPR: return bTrue ? Exec(s->expr2) : 1;
        case STMT_IF_EXPR_ELSE: return bTrue ? Exec(s->expr2) : RunScoped(s->body1);
        // The remaining kind has an expression on both sides.
        default: return Exec(bTrue ? s->expr2 : s->expr3);
        }
    }

    int Run(const stmt* s)
    {
        switch (s->kind) {
        case STMT_EXPR: return Exec(s->expr1);
        case STMT_VAR: return Define(s);
        // The initialiser runs once, in the enclosing scope. Loop then takes expr2 as condition,
        // expr3 as step, and body1 or expr4 as body.
        case STMT_FOR: return Exec(s->expr1) && Loop(s->expr2, s->expr3, s->body1, nullptr);
        case STMT_FOR_EXPR: return Exec(s->expr1) && Loop(s->expr2, s->expr3, nullptr, s->expr4);
        case STMT_WHILE: return Loop(s->expr1, nullptr, s->body1, nullptr);
        case STMT_WHILE_EXPR: return Loop(s->expr1, nullptr, nullptr, s->expr2);
        case STMT_BLOCK: return RunScoped(s->body1);
        // Every other kind is one of the if forms.
        default: return RunIf(s);
        }
    }

    int RunList(const stmt* s)
    {
        // Statements are chained through next, and the first failure stops the list.
        for (; s != nullptr; s = s->next)
            if (!Run(s)) return 0;
        return 1;
    }

private:
    CBlockUnit& m_block;
    // Formats and delivers the messages that Fail produces.
    BlockScriptHost m_host;
    ReferenceLocals m_locals;
    // How deeply script calls are nested in this run, checked against kMaxCallDepth.
    int m_nCallDepth = 0;
};

}  // namespace

void ReferenceLocals::AddStack(const char* pName, double dValue)
{
    // Duplicates are not checked here; a later entry hides an earlier one of the same name because
    // Find searches from the back.
    m_vEntries.push_back(Entry{pName, dValue, kLocal});
}

// Marks have no name, and Find matches only kLocal entries, so a mark is never returned as a cell.
void ReferenceLocals::PshStack() { m_vEntries.push_back(Entry{nullptr, 0, kScopeMark}); }
void ReferenceLocals::PshHeap() { m_vEntries.push_back(Entry{nullptr, 0, kFrameMark}); }
void ReferenceLocals::PopStack() { PopUntil(kScopeMark); }
void ReferenceLocals::PopHeap() { PopUntil(kFrameMark); }

// A pop that finds no such mark empties the stack.
void ReferenceLocals::PopUntil(int nMarkKind)
{
    // The mark itself is popped too: with [a, frame, p, scope, q], PopHeap removes q, scope, p and
    // frame and leaves a.
    while (!m_vEntries.empty()) {
        const int nKind = m_vEntries.back().nKind;
        m_vEntries.pop_back();
        if (nKind == nMarkKind) return;
    }
}

long ReferenceLocals::Bound(bool bAnyMark) const
{
    // Scans from the newest entry down. With bAnyMark false, scope marks are passed over, so a
    // function's own braces do not bound a search of its frame.
    for (long i = static_cast<long>(m_vEntries.size()) - 1; i >= 0; i--) {
        const int nKind = m_vEntries[static_cast<size_t>(i)].nKind;
        if (nKind == kFrameMark || (bAnyMark && nKind == kScopeMark)) return i;
    }
    return -1;
}

double* ReferenceLocals::Find(const char* pName, bool bInnermost)
{
    const long nBound = Bound(bInnermost);
    // With entries [a, scope, b], Find("a", true) has bound 1 and searches only b, giving null;
    // Find("a", false) has bound -1 and finds a.
    for (long i = static_cast<long>(m_vEntries.size()) - 1; i > nBound; i--) {
        Entry& entry = m_vEntries[static_cast<size_t>(i)];
        if (entry.nKind == kLocal && std::strcmp(entry.pName, pName) == 0) return &entry.dValue;
    }
    // Once any mark exists, an innermost search ends at it and does not reach the block's
    // variables.
    if (bInnermost && nBound >= 0) return nullptr;
    CVariable* pVar = m_block.GetVariable(pName);
    return pVar != nullptr ? &pVar->m_dValue : nullptr;
}

int ReferenceExecuteBlock(CBlockUnit* pBlock, double dTime)
{
    // A fresh Evaluator for every call, so locals and call depth start empty; it runs the block's
    // top statement list at the given time.
    return Evaluator(*pBlock, dTime).RunList(pBlock->m_pStmt);
}
