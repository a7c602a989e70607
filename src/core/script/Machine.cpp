#include "script/Machine.h"

#include <algorithm>

#include "script/BuiltIns.h"
#include "script/Code.h"
#include "script/Expression.h"
#include "script/RunFlag.h"
#include "script/ScriptHost.h"

namespace {

// One run of a block's code: what it runs, who hears its messages, and the
// script-function calls under way.
struct RunContext {
    BlockCode& code;
    ScriptHost& host;
    int nCallDepth = 0;
};

int Run(RunContext& run, const Routine& routine);

int Fail(const RunContext& run, int nMessage)
{
    const RunMessage& message = run.code.vMessages[nMessage];
    run.host.FormattedMessage(static_cast<unsigned>(message.nLine), static_cast<unsigned>(message.nColumn),
                              message.pFormat, message.sName.c_str());
    return 0;
}

// A routine's slots are shared by its activations: a recursive call sets the
// caller's aside and gives them back when it returns.
void SaveSlots(BlockCode& code, const Routine& callee)
{
    code.vSaved.insert(code.vSaved.end(), callee.vSlots.begin(), callee.vSlots.end());
}

// The caller's slots are the last ones set aside.
void RestoreSlots(BlockCode& code, Routine& callee)
{
    std::copy(code.vSaved.end() - static_cast<std::ptrdiff_t>(callee.vSlots.size()), code.vSaved.end(),
              callee.vSlots.begin());
}

void BindArguments(BlockCode& code, const CallSite& site, Routine& callee, bool bRecursive)
{
    if (!bRecursive) {
        for (size_t i = 0; i < site.vArgs.size(); i++) *callee.vParams[i] = *site.vArgs[i];
        return;
    }
    // The arguments may sit in the slots about to be reused.
    const size_t nFrom = code.vSaved.size();
    for (const Cell* pArg : site.vArgs) code.vSaved.push_back(*pArg);
    SaveSlots(code, callee);
    for (size_t i = 0; i < site.vArgs.size(); i++) *callee.vParams[i] = code.vSaved[nFrom + i];
}

int Call(RunContext& run, const CallSite& site)
{
    // A stopped run also ends runaway recursion, which need not loop at all.
    if (RunStopped()) return 0;
    if (run.nCallDepth >= kMaxCallDepth) return Fail(run, site.nTooDeep);
    BlockCode& code = run.code;
    Routine& callee = code.vFunctions[site.nCallee];
    const bool bRecursive = callee.nActive > 0;
    const size_t nFrom = code.vSaved.size();
    BindArguments(code, site, callee, bRecursive);
    callee.nActive++;
    run.nCallDepth++;
    const int bOk = Run(run, callee);
    run.nCallDepth--;
    callee.nActive--;
    const double dResult = bOk ? *callee.pResult : 0;
    if (bRecursive) {
        RestoreSlots(code, callee);
        code.vSaved.resize(nFrom);
    }
    if (!bOk) return 0;
    *site.pDest = dResult;
    return 1;
}

inline bool IsTrue(double v) { return v != 0; }

// Dispatch through a table of labels: one indirect jump per instruction.
int Run(RunContext& run, const Routine& routine)
{
    // Made from the opcode list itself, so it is indexed by opcode.
#define LABEL_OF(NAME, FLOW, APPLIES, C_OPERATOR) &&L_##NAME,
    static const void* const kLabels[] = {CODE_OPCODES(LABEL_OF)};
#undef LABEL_OF
    const Instr* const pBase = routine.vCode.data();
    const Instr* pc = pBase;

#define DISPATCH() goto* kLabels[pc->op]
#define NEXT()  \
    do {        \
        ++pc;   \
        DISPATCH(); \
    } while (0)
    // The expression kind an opcode applies is a constant of the table.
#define APPLY(NAME, a, b) expr_apply(kOpcodeInfo[OP_##NAME].nApplies, a, b)
#define BINARY(NAME) \
    *pc->d = APPLY(NAME, *pc->a, *pc->b); \
    NEXT()
#define UNARY(NAME) \
    *pc->d = APPLY(NAME, *pc->a, 0); \
    NEXT()
#define BRANCH_UNLESS(NAME) \
    pc = APPLY(NAME, *pc->a, *pc->b) != 0 ? pc + 1 : pBase + pc->n; \
    DISPATCH()
#define BRANCH_IF(NAME) \
    pc = APPLY(NAME, *pc->a, *pc->b) != 0 ? pBase + pc->n : pc + 1; \
    DISPATCH()

    DISPATCH();
L_MOVE:
    *pc->d = *pc->a;
    NEXT();
L_ADD: BINARY(ADD);
L_SUB: BINARY(SUB);
L_MUL: BINARY(MUL);
L_DIV: BINARY(DIV);
L_POW: BINARY(POW);
L_LT: BINARY(LT);
L_GT: BINARY(GT);
L_EQ: BINARY(EQ);
L_LE: BINARY(LE);
L_GE: BINARY(GE);
L_AND: BINARY(AND);
L_OR: BINARY(OR);
L_NOT: UNARY(NOT);
L_NEG: UNARY(NEG);
L_BUILTIN:
    *pc->d = ApplyBuiltIn(pc->n, *pc->a);
    NEXT();
L_JUMP:
    pc = pBase + pc->n;
    DISPATCH();
L_JUMP_IF_FALSE:
    pc = IsTrue(*pc->a) ? pc + 1 : pBase + pc->n;
    DISPATCH();
L_JUMP_IF_TRUE:
    pc = IsTrue(*pc->a) ? pBase + pc->n : pc + 1;
    DISPATCH();
L_JUMP_UNLESS_LT: BRANCH_UNLESS(JUMP_UNLESS_LT);
L_JUMP_UNLESS_GT: BRANCH_UNLESS(JUMP_UNLESS_GT);
L_JUMP_UNLESS_EQ: BRANCH_UNLESS(JUMP_UNLESS_EQ);
L_JUMP_UNLESS_LE: BRANCH_UNLESS(JUMP_UNLESS_LE);
L_JUMP_UNLESS_GE: BRANCH_UNLESS(JUMP_UNLESS_GE);
L_JUMP_IF_LT: BRANCH_IF(JUMP_IF_LT);
L_JUMP_IF_GT: BRANCH_IF(JUMP_IF_GT);
L_JUMP_IF_EQ: BRANCH_IF(JUMP_IF_EQ);
L_JUMP_IF_LE: BRANCH_IF(JUMP_IF_LE);
L_JUMP_IF_GE: BRANCH_IF(JUMP_IF_GE);
L_CHECK_STOP:
    if (RunStopped()) return 0;
    NEXT();
L_ENTER:
    if (RunStopped()) return 0;
    if (run.nCallDepth >= kMaxCallDepth) return Fail(run, pc->n);
    NEXT();
L_CALL:
    if (!Call(run, run.code.vCalls[pc->n])) return 0;
    NEXT();
L_FAIL:
    return Fail(run, pc->n);
L_FAIL_CALL:
    if (RunStopped()) return 0;
    return Fail(run, pc->n);
L_END:
    return 1;

#undef BRANCH_IF
#undef BRANCH_UNLESS
#undef UNARY
#undef BINARY
#undef APPLY
#undef NEXT
#undef DISPATCH
}

}  // namespace

int RunBlockCode(BlockCode& code, ScriptHost& host)
{
    RunContext run{code, host};
    return Run(run, code.module);
}
