#include "script/Machine.h"

#include <algorithm>

#include "script/BuiltIns.h"
#include "script/Code.h"
#include "script/Expression.h"
#include "script/RunFlag.h"
#include "script/ScriptHost.h"

namespace {

// Script-function calls under way in the block being run, and its host.
int g_nCallDepth = 0;
ScriptHost* g_pHost = nullptr;

int Run(BlockCode& code, const Routine& routine);

int Fail(const BlockCode& code, int nMessage)
{
    const RunMessage& message = code.vMessages[nMessage];
    g_pHost->FormattedMessage(0, 0, message.pFormat, message.sName.c_str());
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

int Call(BlockCode& code, const CallSite& site)
{
    // A stopped run also ends runaway recursion, which need not loop at all.
    if (RunStopped()) return 0;
    if (g_nCallDepth >= kMaxCallDepth) return Fail(code, site.nTooDeep);
    Routine& callee = code.vFunctions[site.nCallee];
    const bool bRecursive = callee.nActive > 0;
    const size_t nFrom = code.vSaved.size();
    BindArguments(code, site, callee, bRecursive);
    callee.nActive++;
    g_nCallDepth++;
    const int bOk = Run(code, callee);
    g_nCallDepth--;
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

// Whether vOpcodes[i] == i throughout.
template <size_t N>
constexpr bool IsEachAtItsIndex(const Opcode (&vOpcodes)[N])
{
    for (size_t i = 0; i < N; i++)
        if (vOpcodes[i] != i) return false;
    return true;
}

// Dispatch through a table of labels: one indirect jump per instruction.
int Run(BlockCode& code, const Routine& routine)
{
    // Each label is listed with its opcode, so the table is checked to be in opcode order.
#define MACHINE_OPCODES(X)                                                                                     \
    X(MOVE) X(ADD) X(SUB) X(MUL) X(DIV) X(POW) X(LT) X(GT) X(EQ) X(LE) X(GE) X(AND) X(OR) X(NOT) X(NEG)     \
    X(BUILTIN) X(JUMP) X(JUMP_IF_FALSE) X(JUMP_IF_TRUE) X(JUMP_UNLESS_LT) X(JUMP_UNLESS_GT) X(JUMP_UNLESS_EQ)  \
    X(JUMP_UNLESS_LE) X(JUMP_UNLESS_GE) X(JUMP_IF_LT) X(JUMP_IF_GT) X(JUMP_IF_EQ) X(JUMP_IF_LE) X(JUMP_IF_GE) \
    X(CHECK_STOP) X(ENTER) X(CALL) X(FAIL) X(FAIL_CALL) X(END)
#define LABEL_OF(NAME) &&L_##NAME,
#define OPCODE_OF(NAME) OP_##NAME,
    static const void* const kLabels[] = {MACHINE_OPCODES(LABEL_OF)};
    static constexpr Opcode kLabelOpcodes[] = {MACHINE_OPCODES(OPCODE_OF)};
#undef OPCODE_OF
#undef LABEL_OF
#undef MACHINE_OPCODES
    static_assert(sizeof kLabels / sizeof kLabels[0] == OP_COUNT, "one label per opcode");
    static_assert(IsEachAtItsIndex(kLabelOpcodes), "kLabels is indexed by opcode");
    const Instr* const pBase = routine.vCode.data();
    const Instr* pc = pBase;

#define DISPATCH() goto* kLabels[pc->op]
#define NEXT()  \
    do {        \
        ++pc;   \
        DISPATCH(); \
    } while (0)
#define BINARY(kind) \
    *pc->d = expr_apply(kind, *pc->a, *pc->b); \
    NEXT()
#define BRANCH_UNLESS(kind) \
    pc = expr_apply(kind, *pc->a, *pc->b) != 0 ? pc + 1 : pBase + pc->n; \
    DISPATCH()
#define BRANCH_IF(kind) \
    pc = expr_apply(kind, *pc->a, *pc->b) != 0 ? pBase + pc->n : pc + 1; \
    DISPATCH()

    DISPATCH();
L_MOVE:
    *pc->d = *pc->a;
    NEXT();
L_ADD: BINARY(EXPR_ADD);
L_SUB: BINARY(EXPR_SUB);
L_MUL: BINARY(EXPR_MUL);
L_DIV: BINARY(EXPR_DIV);
L_POW: BINARY(EXPR_POW);
L_LT: BINARY(EXPR_LT);
L_GT: BINARY(EXPR_GT);
L_EQ: BINARY(EXPR_EQ);
L_LE: BINARY(EXPR_LE);
L_GE: BINARY(EXPR_GE);
L_AND: BINARY(EXPR_AND);
L_OR: BINARY(EXPR_OR);
L_NOT:
    *pc->d = expr_apply(EXPR_NOT, *pc->a, 0);
    NEXT();
L_NEG:
    *pc->d = expr_apply(EXPR_NEG, *pc->a, 0);
    NEXT();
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
L_JUMP_UNLESS_LT: BRANCH_UNLESS(EXPR_LT);
L_JUMP_UNLESS_GT: BRANCH_UNLESS(EXPR_GT);
L_JUMP_UNLESS_EQ: BRANCH_UNLESS(EXPR_EQ);
L_JUMP_UNLESS_LE: BRANCH_UNLESS(EXPR_LE);
L_JUMP_UNLESS_GE: BRANCH_UNLESS(EXPR_GE);
L_JUMP_IF_LT: BRANCH_IF(EXPR_LT);
L_JUMP_IF_GT: BRANCH_IF(EXPR_GT);
L_JUMP_IF_EQ: BRANCH_IF(EXPR_EQ);
L_JUMP_IF_LE: BRANCH_IF(EXPR_LE);
L_JUMP_IF_GE: BRANCH_IF(EXPR_GE);
L_CHECK_STOP:
    if (RunStopped()) return 0;
    NEXT();
L_ENTER:
    if (RunStopped()) return 0;
    if (g_nCallDepth >= kMaxCallDepth) return Fail(code, pc->n);
    NEXT();
L_CALL:
    if (!Call(code, code.vCalls[pc->n])) return 0;
    NEXT();
L_FAIL:
    return Fail(code, pc->n);
L_FAIL_CALL:
    if (RunStopped()) return 0;
    return Fail(code, pc->n);
L_END:
    return 1;

#undef BRANCH_IF
#undef BRANCH_UNLESS
#undef BINARY
#undef NEXT
#undef DISPATCH
}

}  // namespace

int RunBlockCode(BlockCode& code, ScriptHost& host)
{
    g_nCallDepth = 0;
    g_pHost = &host;
    return Run(code, code.module);
}
