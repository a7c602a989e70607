#include "script/CodeGenerator.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "script/BuiltIns.h"
#include "script/Code.h"
#include "script/CodeDraft.h"
#include "script/CodeOptimizer.h"
#include "script/Expression.h"
#include "script/NameStack.h"
#include "script/ScriptHost.h"
#include "script/SimulationStack.h"
#include "script/Statement.h"
#include "script/TreeQueries.h"

namespace {

// The locals in scope while one routine or inlined call is generated: the
// latest binding of a name wins. A parameter of an inlined call may be bound
// to the argument's own cell.
struct Environment {
    NameStack names;
    std::vector<Ref> vRefs;       // the cell of each binding in names
    std::vector<size_t> vScopes;  // where each open scope's bindings start
    bool bModule = false;         // at the module's top level ports and globals are innermost too

    // Empty again, keeping the room it took.
    void Reset(bool bIsModule)
    {
        names.Clear();
        vRefs.clear();
        vScopes.clear();
        bModule = bIsModule;
    }
};

// Small functions that call no script function are generated in place of
// their calls.
constexpr int kMaxInlineNodes = 64;

// Nesting beyond this may not fit the stack of the thread that compiles.
constexpr int kDeepNesting = 200;

bool IsComparison(int kind) { return kind >= EXPR_LT && kind <= EXPR_GE; }

// The operator a compound assignment applies.
static_assert(EXPR_SUB_ASSIGN - EXPR_SUB == EXPR_ADD_ASSIGN - EXPR_ADD &&
                  EXPR_MUL_ASSIGN - EXPR_MUL == EXPR_ADD_ASSIGN - EXPR_ADD &&
                  EXPR_DIV_ASSIGN - EXPR_DIV == EXPR_ADD_ASSIGN - EXPR_ADD,
              "CompoundKind finds each operator at one distance from its compound assignment");
int CompoundKind(int kind) { return kind - (EXPR_ADD_ASSIGN - EXPR_ADD); }

int CountParameters(const stmt* pDef)
{
    int nCount = 0;
    for (const expr* p = pDef->expr1->left; p != nullptr; p = p->left) nCount++;
    return nCount;
}

class Generator {
public:
    Generator(const ScriptHost& host, BlockCode& code) : m_host(host), m_code(code) {}

    // Learns what generation needs of every tree before any code is made;
    // returns how deeply the deepest tree nests.
    int Survey()
    {
        const TreeFacts module = m_queries.Survey(m_host.ModuleBody());
        int nDepth = module.nDepth;
        size_t nConstants = static_cast<size_t>(module.nConstants);
        for (size_t i = 0; i < m_host.FunctionCount(); i++) {
            FunctionFacts facts;
            facts.nAssignedFrom = m_vAssignedNames.size();
            const TreeFacts tree = m_queries.Survey(m_host.FunctionDefinition(i), &m_vAssignedNames);
            facts.bInline = !tree.bCallsScriptFunction && tree.nNodes <= kMaxInlineNodes;
            if (!facts.bInline) m_vAssignedNames.resize(facts.nAssignedFrom);
            facts.nAssignedTo = m_vAssignedNames.size();
            m_vFunctions.push_back(facts);
            nDepth = std::max(nDepth, tree.nDepth);
            nConstants += static_cast<size_t>(tree.nConstants);
        }
        // Each routine is finished as soon as it is generated, so constants
        // must keep their cells: there are at most as many as constant nodes,
        // and the zero.
        m_code.vConsts.reserve(nConstants + 1);
        return nDepth;
    }

    // A function generated in place of every call to it needs no routine of
    // its own.
    void Generate()
    {
        m_code.vFunctions.resize(m_host.FunctionCount());
        for (size_t i = 0; i < m_host.FunctionCount(); i++)
            if (!m_vFunctions[i].bInline) GenerateFunction(i);
        GenerateModule();
    }

private:
    const ScriptHost& m_host;
    BlockCode& m_code;
    DraftRoutine m_draft;  // the routine being generated
    TreeQueries m_queries;
    CodeOptimizer m_optimizer;
    // A function generated in place calls no script function, so calls
    // nest at most one deep; both environments are reused for every routine
    // and call.
    Environment m_routineEnv;
    Environment m_callEnv;
    Environment* m_pEnv = &m_routineEnv;
    struct FunctionFacts {
        bool bInline = false;  // generated in place of its calls
        size_t nAssignedFrom = 0, nAssignedTo = 0;  // the names it assigns, in m_vAssignedNames when inline
    };
    std::vector<FunctionFacts> m_vFunctions;  // per library function
    std::vector<int> m_vAssignedNames;
    std::vector<Ref> m_vArgs;  // arguments of the calls being generated, innermost last

    // Operators of the left-grouped chains being generated, outermost first;
    // shared by nested chains.
    struct SpineNode {
        const expr* e;
        size_t nMark;  // temporaries in use before its right operand
        Ref right;
    };
    std::vector<SpineNode> m_vSpine;
    std::unordered_map<uint64_t, int32_t> m_mapConsts;  // by bit pattern, so -0 and NaN keep theirs

    // Routines.

    void Begin(bool bModule)
    {
        m_draft.Reset();
        m_routineEnv.Reset(bModule);
        OpenScope();
    }

    void GenerateModule()
    {
        Begin(true);
        Statements(m_host.ModuleBody());
        Emit(OP_END);
        Finish(m_code.module);
    }

    // The definition statement comes first and defines the result.
    void GenerateFunction(size_t nIndex)
    {
        const stmt* pDef = m_host.FunctionDefinition(nIndex);
        Begin(false);
        for (const expr* pParam = pDef->expr1->left; pParam != nullptr; pParam = pParam->left) {
            Ref param = SlotRef(NewSlot(), false);
            m_draft.vParams.push_back(param.nIndex);
            Bind(pParam->sym, param);
        }
        Statements(pDef);
        m_draft.result = Resolve(pDef->expr1);
        if (m_draft.result.space == Ref::kNone) EmitFail(NotDefined(pDef->expr1));
        Emit(OP_END);
        Finish(m_code.vFunctions[nIndex]);
    }

    // Scopes and names.

    void OpenScope() { m_pEnv->vScopes.push_back(m_pEnv->vRefs.size()); }

    void CloseScope()
    {
        while (m_pEnv->vRefs.size() > m_pEnv->vScopes.back()) {
            m_pEnv->vRefs.pop_back();
            m_pEnv->names.Pop();
        }
        m_pEnv->vScopes.pop_back();
    }

    void Bind(int nSym, const Ref& ref)
    {
        m_pEnv->names.Push(nSym);
        m_pEnv->vRefs.push_back(ref);
    }

    // The latest binding of the name made since nFrom.
    const Ref* FindLocal(int nSym, size_t nFrom) const
    {
        const long nLatest = m_pEnv->names.Latest(nSym);
        if (nLatest == NameStack::kNone || static_cast<size_t>(nLatest) < nFrom) return nullptr;
        return &m_pEnv->vRefs[static_cast<size_t>(nLatest)];
    }

    Ref Resolve(const expr* pName) const
    {
        if (const Ref* pLocal = FindLocal(pName->sym, 0)) return *pLocal;
        if (Cell* pCell = m_host.FindCell(pName->sym)) {
            Ref ref;
            ref.space = Ref::kStatic;
            ref.pStatic = pCell;
            return ref;
        }
        return Ref();
    }

    // At the module's top level no scope is open, so ports and globals are
    // in the innermost scope too.
    bool TakenInInnermostScope(int nSym) const
    {
        if (FindLocal(nSym, m_pEnv->vScopes.back()) != nullptr) return true;
        return m_pEnv->bModule && m_pEnv->vScopes.size() == 1 && m_host.FindCell(nSym) != nullptr;
    }

    // Cells.

    int32_t NewSlot() { return m_draft.nSlots++; }

    static Ref SlotRef(int32_t nSlot, bool bTemp)
    {
        Ref ref;
        ref.space = Ref::kSlot;
        ref.bTemp = bTemp;
        ref.nIndex = nSlot;
        return ref;
    }

    Ref Const(double dValue)
    {
        uint64_t nBits;
        std::memcpy(&nBits, &dValue, sizeof nBits);
        auto found = m_mapConsts.try_emplace(nBits, static_cast<int32_t>(m_code.vConsts.size()));
        if (found.second) {
            FATAL_IF(m_code.vConsts.size() == m_code.vConsts.capacity());
            m_code.vConsts.push_back(dValue);
        }
        Ref ref;
        ref.space = Ref::kConst;
        ref.nIndex = found.first->second;
        return ref;
    }

    size_t TempMark() const { return m_draft.nTempsInUse; }

    Ref Temp()
    {
        DraftRoutine& r = m_draft;
        if (r.nTempsInUse == r.vTemps.size()) r.vTemps.push_back(NewSlot());
        return SlotRef(r.vTemps[r.nTempsInUse++], true);
    }

    // Where an instruction leaves its value: the assignment target it was
    // generated for, or a temporary once the operands' ones are given back.
    Ref Destination(size_t nMark, const Ref* pTarget)
    {
        m_draft.nTempsInUse = nMark;
        return pTarget != nullptr ? *pTarget : Temp();
    }

    // Emission.

    size_t Here() const { return m_draft.vCode.size(); }

    size_t Emit(Opcode op, int32_t n = 0, Ref d = Ref(), Ref a = Ref(), Ref b = Ref())
    {
        m_draft.vCode.push_back(Draft{op, n, d, a, b});
        return Here() - 1;
    }

    void PatchJump(size_t nJump, size_t nTarget) { m_draft.vCode[nJump].n = static_cast<int32_t>(nTarget); }

    // The message of a failure at the name or call pAt.
    int32_t AddMessage(const char* pFormat, const char* pName, const expr* pAt)
    {
        m_code.vMessages.push_back(RunMessage{pFormat, pName, pAt->line, pAt->column});
        return static_cast<int32_t>(m_code.vMessages.size() - 1);
    }

    int32_t AddMessage(const char* pFormat, const expr* pAt) { return AddMessage(pFormat, pAt->name, pAt); }

    int32_t NotDefined(const expr* pName) { return AddMessage("Error: Variable '%s' not defined.\n", pName); }

    void EmitFail(int32_t nMessage) { Emit(OP_FAIL, nMessage); }

    // Expressions. Operands are evaluated right before left; a variable
    // operand is used in place unless code run after it may change it.

    Ref Expression(const expr* e, const Ref* pTarget = nullptr)
    {
        switch (e->kind) {
        case EXPR_CONST:
            return Const(e->value);
        case EXPR_VAR:
            return Variable(e);
        case EXPR_CALL:
            return Call(e, pTarget);
        case EXPR_NOT: case EXPR_NEG:
            return Unary(e, pTarget);
        default:
            if (expr_is_assignment(e->kind)) return Assignment(e);
            if (expr_is_binary(e->kind)) return Binary(e, pTarget);
            FATAL_IF(true);
        }
    }

    // The value now, even if code run before its use changes the variable.
    Ref Operand(const expr* e, bool bLaterEffects)
    {
        Ref value = Expression(e);
        if (!bLaterEffects || !value.IsVariable()) return value;
        Ref copy = Temp();
        Emit(OP_MOVE, 0, copy, value);
        return copy;
    }

    Ref Variable(const expr* e)
    {
        Ref ref = Resolve(e);
        if (ref.space != Ref::kNone) return ref;
        EmitFail(NotDefined(e));
        return Const(0);
    }

    Ref Unary(const expr* e, const Ref* pTarget)
    {
        size_t nMark = TempMark();
        Ref operand = Expression(e->left);
        Ref d = Destination(nMark, pTarget);
        Emit(OpcodeApplying(e->kind, Flow::kNext), 0, d, operand);
        return d;
    }

    // Left-grouped chains (a + b + c ...) can be as long as the script, so
    // their spine is walked with a loop: right operands top down, then the
    // bottom, then the operators bottom up.
    Ref Binary(const expr* e, const Ref* pTarget)
    {
        const size_t nBase = m_vSpine.size();
        const expr* n = e;
        for (; expr_is_binary(n->kind); n = n->left) {
            size_t nMark = TempMark();
            Ref right = Operand(n->right, n->left->effects);
            m_vSpine.push_back(SpineNode{n, nMark, right});
        }
        Ref left = Expression(n);
        while (m_vSpine.size() > nBase) {
            const SpineNode node = m_vSpine.back();
            m_vSpine.pop_back();
            Ref d = Destination(node.nMark, m_vSpine.size() == nBase ? pTarget : nullptr);
            Emit(OpcodeApplying(node.e->kind, Flow::kNext), 0, d, left, node.right);
            left = d;
        }
        return left;
    }

    // The right side first, then the target's read, then the store.
    Ref Assignment(const expr* e)
    {
        size_t nMark = TempMark();
        Ref target = Resolve(e->left);
        const bool bDirect = target.space != Ref::kNone && e->kind == EXPR_ASSIGN && ComputesValue(e->right);
        Ref value = Expression(e->right, bDirect ? &target : nullptr);
        if (target.space == Ref::kNone) {
            EmitFail(NotDefined(e->left));
            return value;
        }
        if (e->kind != EXPR_ASSIGN) Emit(OpcodeApplying(CompoundKind(e->kind), Flow::kNext), 0, target, target, value);
        else if (!(value == target)) Emit(OP_MOVE, 0, target, value);
        m_draft.nTempsInUse = nMark;
        return target;
    }

    // Nodes whose last instruction can leave the value anywhere.
    static bool ComputesValue(const expr* e)
    {
        return expr_is_binary(e->kind) || e->kind == EXPR_NOT || e->kind == EXPR_NEG || e->kind == EXPR_CALL;
    }

    // Arguments left to right, then the call.
    Ref Call(const expr* e, const Ref* pTarget)
    {
        size_t nMark = TempMark();
        const size_t nFirstArg = m_vArgs.size();
        for (const expr* pArg = e->left; pArg != nullptr; pArg = pArg->left)
            m_vArgs.push_back(Operand(pArg->right, pArg->left != nullptr && pArg->left->effects));
        Ref result = CallWith(e, nFirstArg, nMark, pTarget);
        m_vArgs.resize(nFirstArg);
        return result;
    }

    // The call itself, once its arguments from nFirstArg on are evaluated.
    Ref CallWith(const expr* e, size_t nFirstArg, size_t nMark, const Ref* pTarget)
    {
        const size_t nArgs = m_vArgs.size() - nFirstArg;
        if (const BuiltIn* pBuiltIn = FindBuiltIn(e->sym)) {
            if (nArgs == 0) {
                EmitFail(AddMessage(pBuiltIn->pMissing, "", e));
                return Const(0);
            }
            Ref d = Destination(nMark, pTarget);
            Emit(OP_BUILTIN, e->sym, d, m_vArgs[nFirstArg]);
            return d;
        }
        int nCallee = m_host.FindFunction(e->sym);
        if (nCallee < 0) return FailCall("Error: Function '%s' not implemented.\n", e);
        if (CountParameters(m_host.FunctionDefinition(static_cast<size_t>(nCallee))) != static_cast<int>(nArgs))
            return FailCall("Error: Function '%s' parameter mismatch.\n", e);
        if (m_vFunctions[nCallee].bInline) return Inline(e, nCallee, nFirstArg, nMark, pTarget);
        Ref d = Destination(nMark, pTarget);
        const size_t nSiteArg = m_draft.vCallArgs.size();
        m_draft.vCallArgs.insert(m_draft.vCallArgs.end(), m_vArgs.begin() + static_cast<std::ptrdiff_t>(nFirstArg),
                                 m_vArgs.end());
        m_draft.vCalls.push_back(DraftCall{nCallee, AddMessage("Error: Function '%s' recursion too deep.\n", e),
                                           nSiteArg, nArgs, d});
        Emit(OP_CALL, static_cast<int32_t>(m_draft.vCalls.size() - 1));
        return d;
    }

    // The call's checks, then the body in a scope of its own, where each
    // parameter is the argument's cell unless either may change meanwhile.
    Ref Inline(const expr* e, int nCallee, size_t nFirstArg, size_t nMark, const Ref* pTarget)
    {
        const stmt* pDef = m_host.FunctionDefinition(static_cast<size_t>(nCallee));
        Emit(OP_ENTER, AddMessage("Error: Function '%s' recursion too deep.\n", e));
        FATAL_IF(m_pEnv != &m_routineEnv);
        m_callEnv.Reset(false);
        m_pEnv = &m_callEnv;
        OpenScope();
        size_t nArg = nFirstArg;
        for (const expr* pParam = pDef->expr1->left; pParam != nullptr; pParam = pParam->left)
            Bind(pParam->sym, Parameter(m_vFunctions[nCallee], pParam->sym, m_vArgs[nArg++]));
        Statements(pDef);
        Ref result = Resolve(pDef->expr1);
        m_pEnv = &m_routineEnv;
        if (result.space == Ref::kNone) {
            EmitFail(NotDefined(pDef->expr1));
            return Const(0);
        }
        Ref d = Destination(nMark, pTarget);
        Emit(OP_MOVE, 0, d, result);
        return d;
    }

    // A caller's local cannot change while the callee runs; a port or global can.
    Ref Parameter(const FunctionFacts& callee, int nSym, Ref arg)
    {
        const auto begin = m_vAssignedNames.begin() + static_cast<std::ptrdiff_t>(callee.nAssignedFrom);
        const auto end = m_vAssignedNames.begin() + static_cast<std::ptrdiff_t>(callee.nAssignedTo);
        bool bAssigned = std::find(begin, end, nSym) != end;
        if (!bAssigned && arg.space != Ref::kStatic) return arg;
        Ref param = SlotRef(NewSlot(), false);
        Emit(OP_MOVE, 0, param, arg);
        return param;
    }

    Ref FailCall(const char* pFormat, const expr* pCall)
    {
        Emit(OP_FAIL_CALL, AddMessage(pFormat, pCall));
        return Const(0);
    }

    void Evaluate(const expr* e)
    {
        size_t nMark = TempMark();
        Expression(e);
        m_draft.nTempsInUse = nMark;
    }

    // A conditional jump, taken when the condition's truth is bJumpWhenTrue;
    // its target is patched later.
    size_t Branch(const expr* pCondition, bool bJumpWhenTrue)
    {
        size_t nMark = TempMark();
        size_t nJump;
        if (IsComparison(pCondition->kind)) {
            Ref right = Operand(pCondition->right, pCondition->left->effects);
            Ref left = Expression(pCondition->left);
            const Flow flow = bJumpWhenTrue ? Flow::kJumpIf : Flow::kJumpUnless;
            nJump = Emit(OpcodeApplying(pCondition->kind, flow), 0, Ref(), left, right);
        } else {
            Ref value = Expression(pCondition);
            nJump = Emit(bJumpWhenTrue ? OP_JUMP_IF_TRUE : OP_JUMP_IF_FALSE, 0, Ref(), value);
        }
        m_draft.nTempsInUse = nMark;
        return nJump;
    }

    // Statements.

    void Statements(const stmt* s)
    {
        for (; s != nullptr; s = s->next) Statement(s);
    }

    void Scoped(const stmt* pBody)
    {
        OpenScope();
        Statements(pBody);
        CloseScope();
    }

    // Either a braced body in a scope of its own or a single expression.
    void Arm(const stmt* pBody, const expr* pExpr)
    {
        if (pExpr != nullptr) Evaluate(pExpr);
        else Scoped(pBody);
    }

    void IfElse(const expr* pCondition, const stmt* pThen, const expr* pThenExpr, const stmt* pElse, const expr* pElseExpr)
    {
        size_t nToElse = Branch(pCondition, false);
        Arm(pThen, pThenExpr);
        size_t nToEnd = Emit(OP_JUMP);
        PatchJump(nToElse, Here());
        Arm(pElse, pElseExpr);
        PatchJump(nToEnd, Here());
    }

    void If(const expr* pCondition, const stmt* pThen, const expr* pThenExpr)
    {
        size_t nToEnd = Branch(pCondition, false);
        Arm(pThen, pThenExpr);
        PatchJump(nToEnd, Here());
    }

    // Each iteration has a scope of its own, which also holds the step and
    // the next test: there the body's own variables are in scope, so the
    // condition is generated twice.
    void Loop(const expr* pCondition, const expr* pStep, const stmt* pBody, const expr* pBodyExpr)
    {
        size_t nToEnd = Branch(pCondition, false);
        size_t nHead = Emit(OP_CHECK_STOP);
        OpenScope();
        if (pBodyExpr != nullptr) Evaluate(pBodyExpr);
        else Statements(pBody);
        if (pStep != nullptr) Evaluate(pStep);
        PatchJump(Branch(pCondition, true), nHead);
        CloseScope();
        PatchJump(nToEnd, Here());
    }

    // Each definition of the chain in turn: a new local, zero until its
    // initial value is stored.
    void Define(const stmt* s)
    {
        for (const stmt* pDef = s; pDef != nullptr; pDef = pDef->body1) {
            const expr* e = pDef->expr1;
            const expr* pName = e->kind == EXPR_ASSIGN ? e->left : e;
            if (TakenInInnermostScope(pName->sym)) {
                EmitFail(AddMessage("error: redefinition of variable '%s'.\n", pName));
                return;
            }
            Ref local = SlotRef(NewSlot(), false);
            Bind(pName->sym, local);
            if (e->kind != EXPR_ASSIGN || m_queries.MentionsVariable(e->right, pName->sym)) Emit(OP_MOVE, 0, local, Const(0));
            if (e->kind == EXPR_ASSIGN) Evaluate(e);
        }
    }

    void Statement(const stmt* s)
    {
        switch (s->kind) {
        case STMT_EXPR: Evaluate(s->expr1); break;
        case STMT_VAR: Define(s); break;
        case STMT_IF: If(s->expr1, s->body1, nullptr); break;
        case STMT_IF_ELSE: IfElse(s->expr1, s->body1, nullptr, s->body2, nullptr); break;
        case STMT_IF_ELSE_EXPR: IfElse(s->expr1, s->body1, nullptr, nullptr, s->expr2); break;
        case STMT_IF_EXPR: If(s->expr1, nullptr, s->expr2); break;
        case STMT_IF_EXPR_ELSE: IfElse(s->expr1, nullptr, s->expr2, s->body1, nullptr); break;
        case STMT_IF_EXPR_ELSE_EXPR: IfElse(s->expr1, nullptr, s->expr2, nullptr, s->expr3); break;
        case STMT_FOR:
            Evaluate(s->expr1);
            Loop(s->expr2, s->expr3, s->body1, nullptr);
            break;
        case STMT_FOR_EXPR:
            Evaluate(s->expr1);
            Loop(s->expr2, s->expr3, nullptr, s->expr4);
            break;
        case STMT_WHILE: Loop(s->expr1, nullptr, s->body1, nullptr); break;
        case STMT_WHILE_EXPR: Loop(s->expr1, nullptr, nullptr, s->expr2); break;
        case STMT_BLOCK: Scoped(s->body1); break;
        default: break;
        }
    }

    // Addresses.

    Cell* Address(const Ref& ref, Routine& routine)
    {
        switch (ref.space) {
        case Ref::kConst: return &m_code.vConsts[ref.nIndex];
        case Ref::kStatic: return ref.pStatic;
        case Ref::kSlot: return &routine.vSlots[ref.nIndex];
        default: return nullptr;
        }
    }

    // Gives the routine just generated its cells and the machine's instructions.
    void Finish(Routine& routine)
    {
        m_optimizer.Optimize(m_draft);
        const DraftRoutine& draft = m_draft;
        routine.vSlots.assign(static_cast<size_t>(draft.nSlots), 0.0);
        for (int32_t nSlot : draft.vParams) routine.vParams.push_back(&routine.vSlots[nSlot]);
        routine.pResult = Address(draft.result, routine);
        const int32_t nFirstCall = static_cast<int32_t>(m_code.vCalls.size());
        for (const DraftCall& call : draft.vCalls) {
            CallSite site;
            site.nCallee = call.nCallee;
            site.nTooDeep = call.nTooDeep;
            site.vArgs.reserve(call.nArgs);
            for (size_t i = call.nFirstArg; i < call.nFirstArg + call.nArgs; i++)
                site.vArgs.push_back(Address(draft.vCallArgs[i], routine));
            site.pDest = Address(call.dest, routine);
            m_code.vCalls.push_back(std::move(site));
        }
        routine.vCode.reserve(draft.vCode.size());
        for (const Draft& d : draft.vCode) {
            Instr instr;
            instr.op = d.op;
            instr.n = d.op == OP_CALL ? nFirstCall + d.n : d.n;
            instr.d = Address(d.d, routine);
            instr.a = Address(d.a, routine);
            instr.b = Address(d.b, routine);
            routine.vCode.push_back(instr);
        }
    }
};

}  // namespace

std::unique_ptr<BlockCode> GenerateCode(const ScriptHost& host)
{
    std::unique_ptr<BlockCode> pCode(new BlockCode());
    Generator generator(host, *pCode);
    auto generate = [&generator] { generator.Generate(); };
    // The generator recurses as deeply as the script nests; the few scripts
    // that nest deeply get a stack as large as a run's.
    if (generator.Survey() > kDeepNesting) RunWithSimulationStack(generate);
    else generate();
    return pCode;
}
