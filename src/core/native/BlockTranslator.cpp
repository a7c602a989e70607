/*
 * Writes one block's compiled code as C text appended to sOut. Translate stores the block's code,
 * base and function name, declares every script function that has code, then writes each function
 * body and the module body last. Each body goes through WriteRoutine, which sets the routine that
 * Locals, Instruction and Value read. An instruction without a translation, or a cell outside the
 * network, records a reason in m_sWhy and leaves placeholder text, so only Translate's result
 * tells whether the C can be used.
 */
#include "native/BlockTranslator.h"

#include <set>
#include <string>

#include "script/BuiltIns.h"
#include "model/CBlockUnit.h"
#include "native/CText.h"

namespace {

// True only when pCell points into the storage of vCells; an empty vector holds nothing.
bool Within(const Cell* pCell, const std::vector<Cell>& vCells)
{
    return !vCells.empty() && pCell >= vCells.data() && pCell < vCells.data() + vCells.size();
}

std::string Slot(size_t nIndex) { return "s" + std::to_string(nIndex); }

std::string Label(int32_t nTarget) { return "L" + std::to_string(nTarget); }

// The C function of built-in symbol nSym: the script's names are libm's,
// except abs.
std::string BuiltInFunction(int nSym)
{
    // nSym counts from 1, hence the minus one. C's abs takes an int, so the double version fabs is
    // named instead.
    std::string sName = kBuiltInNames[nSym - 1];
    return sName == "abs" ? "fabs" : sName;
}

std::set<int32_t> JumpTargets(const Routine& routine)
{
    // Only instructions that some jump reaches get a label, e.g. L7: before instruction 7.
    std::set<int32_t> sTargets;
    for (const Instr& instr : routine.vCode)
        if (IsJump(instr.op)) sTargets.insert(instr.n);
    return sTargets;
}

}  // namespace

bool BlockTranslator::Translate(const CBlockUnit& block, int nBase, const std::string& sFunction, std::string& sOut,
                                std::string& sWhy)
{
    m_pCode = block.m_pCode.get();
    m_nBase = nBase;
    m_sFunction = sFunction;
    m_sWhy.clear();
    // A block without code still gets a module function, one that does nothing and reports
    // success.
    if (m_pCode == nullptr) {
        sOut += "static int " + sFunction + "(struct cv_net *net, double *B, int node)\n{\n" +
                "    (void)net; (void)B; (void)node;\n    return 1;\n}\n\n";
        return true;
    }
    // Prototypes come before every body, so a function can call one written after it, or itself.
    for (size_t i = 0; i < m_pCode->vFunctions.size(); i++)
        if (!m_pCode->vFunctions[i].vCode.empty()) sOut += Signature(i) + ";\n";
    sOut += "\n";
    for (size_t i = 0; i < m_pCode->vFunctions.size(); i++) {
        if (m_pCode->vFunctions[i].vCode.empty()) continue;
        // m_vLibrary is indexed like vFunctions.
        sOut += "/* function " + CCommentName(block.m_vLibrary[i].m_sName) + " */\n";
        WriteRoutine(m_pCode->vFunctions[i], Signature(i), sOut);
    }
    sOut += "/* module " + CCommentName(block.m_sName) + " */\n";
    WriteRoutine(m_pCode->module, "static int " + sFunction + "(struct cv_net *net, double *B, int node)", sOut);
    sWhy = m_sWhy;
    return m_sWhy.empty();
}

std::string BlockTranslator::FunctionName(size_t nIndex) const { return m_sFunction + "_f" + std::to_string(nIndex); }

// A script function returns 1 and its result through result when its body
// ran to its end; its parameters are its first slots' values.
std::string BlockTranslator::Signature(size_t nIndex) const
{
    const Routine& routine = m_pCode->vFunctions[nIndex];
    std::string sHeader =
        "static int " + FunctionName(nIndex) + "(struct cv_net *net, double *B, int node, double *result";
    // Each parameter is named after its slot, as Value names it in the body: parameters in slots 0
    // and 1 give ", double s0, double s1".
    for (const Cell* pParam : routine.vParams)
        sHeader += ", double " + Slot(static_cast<size_t>(pParam - routine.vSlots.data()));
    return sHeader + ")";
}

void BlockTranslator::Script(const CBlockUnit& block, const std::string& sBlocks, std::string& sOut)
{
    sOut += "/* " + CCommentText(sBlocks) + ", the script:\n";
    size_t nLine = 1;
    // Lines count from 1. A script that ends in a line break gets no empty last line, because
    // nStart then equals the size.
    for (size_t nStart = 0; nStart < block.m_sScript.size(); nLine++) {
        size_t nEnd = block.m_sScript.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = block.m_sScript.size();
        std::string sLine = block.m_sScript.substr(nStart, nEnd - nStart);
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        char szNumber[16];
        std::snprintf(szNumber, sizeof szNumber, " * %4zu  ", nLine);
        sOut += szNumber + CCommentText(sLine) + "\n";
        nStart = nEnd + 1;
    }
    sOut += " */\n";
}

void BlockTranslator::WriteRoutine(const Routine& routine, const std::string& sHeader, std::string& sOut)
{
    // Locals, Instruction and Value all read m_pRoutine, so it is set before anything is written.
    m_pRoutine = &routine;
    sOut += sHeader + "\n{\n";
    Locals(sOut);
    const std::set<int32_t> sTargets = JumpTargets(routine);
    for (size_t i = 0; i < routine.vCode.size(); i++) {
        if (sTargets.count(static_cast<int32_t>(i)) != 0) sOut += Label(static_cast<int32_t>(i)) + ":\n";
        Instruction(routine.vCode[i], sOut);
    }
    sOut += "}\n\n";
}

// Every slot that is no parameter starts at zero; the code writes each
// before it reads it.
void BlockTranslator::Locals(std::string& sOut) const
{
    const Routine& routine = *m_pRoutine;
    std::string sDeclared;
    for (size_t i = 0; i < routine.vSlots.size(); i++) {
        bool bParam = false;
        // Parameters arrive as C arguments, so they are left out of the declarations.
        for (const Cell* pParam : routine.vParams) bParam = bParam || pParam == &routine.vSlots[i];
        if (bParam) continue;
        sDeclared += (sDeclared.empty() ? "    double " : ", ") + Slot(i) + " = 0";
    }
    if (!sDeclared.empty()) sOut += sDeclared + ";\n";
    // r and ok, which the text written by Call uses, are declared once, and only when the routine
    // makes any call.
    for (const Instr& instr : routine.vCode) {
        if (instr.op != OP_CALL) continue;
        sOut += "    double r;\n    int ok;\n";
        break;
    }
    // The casts silence unused-parameter warnings when a routine reads neither B nor node.
    sOut += "    (void)B; (void)node;\n";
}

void BlockTranslator::Instruction(const Instr& instr, std::string& sOut)
{
    const std::string sIndent = "    ";
    const OpcodeInfo& info = kOpcodeInfo[instr.op];
    // Opcodes with a C operator in the table are binary. With operator < and flow kJumpIf, a in
    // slot 0, b in slot 1 and n 7, this gives "if (s0 < s1) goto L7;". Without a jump flow, the
    // result goes to d.
    if (info.pCOperator != nullptr) {
        const std::string sExpr = Value(instr.a) + " " + info.pCOperator + " " + Value(instr.b);
        if (info.flow == Flow::kJumpIf) sOut += sIndent + "if (" + sExpr + ") goto " + Label(instr.n) + ";\n";
        else if (info.flow == Flow::kJumpUnless) sOut += sIndent + "if (!(" + sExpr + ")) goto " + Label(instr.n) + ";\n";
        else sOut += sIndent + Value(instr.d) + " = " + sExpr + ";\n";
        return;
    }
    switch (instr.op) {
    case OP_MOVE: sOut += sIndent + Value(instr.d) + " = " + Value(instr.a) + ";\n"; break;
    case OP_POW: sOut += sIndent + Value(instr.d) + " = pow(" + Value(instr.a) + ", " + Value(instr.b) + ");\n"; break;
    case OP_AND:
        // C's && and || yield 0 or 1, so the result is a truth value. A NaN operand compares
        // unequal to 0 and so counts as true.
        sOut += sIndent + Value(instr.d) + " = " + Value(instr.a) + " != 0 && " + Value(instr.b) + " != 0;\n";
        break;
    case OP_OR:
        sOut += sIndent + Value(instr.d) + " = " + Value(instr.a) + " != 0 || " + Value(instr.b) + " != 0;\n";
        break;
    case OP_NOT: sOut += sIndent + Value(instr.d) + " = " + Value(instr.a) + " == 0;\n"; break;
    case OP_NEG: sOut += sIndent + Value(instr.d) + " = -" + Value(instr.a) + ";\n"; break;
    case OP_BUILTIN:
        // n - 1 picks the runtime's cache entry net->last[n - 1], and the C function is passed by
        // pointer.
        sOut += sIndent + Value(instr.d) + " = cv_builtin(net, " + std::to_string(instr.n - 1) + ", " +
                BuiltInFunction(instr.n) + ", " + Value(instr.a) + ");\n";
        break;
    case OP_JUMP: sOut += sIndent + "goto " + Label(instr.n) + ";\n"; break;
    // NaN counts as true.
    case OP_JUMP_IF_FALSE: sOut += sIndent + "if (" + Value(instr.a) + " == 0) goto " + Label(instr.n) + ";\n"; break;
    case OP_JUMP_IF_TRUE: sOut += sIndent + "if (" + Value(instr.a) + " != 0) goto " + Label(instr.n) + ";\n"; break;
    // A stop ends the routine with 0 and no message, unwinding through each calling function's ok
    // check.
    case OP_CHECK_STOP: sOut += sIndent + "if (net->stop) return 0;\n"; break;
    case OP_ENTER: sOut += sIndent + "if (!cv_enter(net, " + Fail(instr.n) + ")) return 0;\n"; break;
    case OP_CALL: Call(m_pCode->vCalls[static_cast<size_t>(instr.n)], sOut); break;
    case OP_FAIL: sOut += sIndent + "return cv_fail(net, " + Fail(instr.n) + ");\n"; break;
    // The stop check comes first, so a stopped run does not record this failure message.
    case OP_FAIL_CALL: sOut += sIndent + "if (net->stop) return 0;\n" + sIndent + "return cv_fail(net, " + Fail(instr.n) + ");\n"; break;
    case OP_END:
        // Only script functions store a result, 0 when they have none; the module function just
        // reports success.
        if (m_pRoutine != &m_pCode->module)
            sOut += sIndent + "*result = " + (m_pRoutine->pResult != nullptr ? Value(m_pRoutine->pResult) : "0") + ";\n";
        sOut += sIndent + "return 1;\n";
        break;
    // Nothing is written for an unknown instruction; the reason makes Translate return false.
    default: m_sWhy = "an instruction without a translation"; break;
    }
}

// The arguments are read before the callee runs; its result is stored only
// when it succeeded.
void BlockTranslator::Call(const CallSite& site, std::string& sOut)
{
    // cv_enter checks stop and the depth limit before depth rises. The decrement runs before ok is
    // tested, so depth is back at its level when a failure returns.
    sOut += "    if (!cv_enter(net, " + Fail(site.nTooDeep) + ")) return 0;\n";
    sOut += "    net->depth++;\n    ok = " + FunctionName(static_cast<size_t>(site.nCallee)) + "(net, B, node, &r";
    for (const Cell* pArg : site.vArgs) sOut += ", " + Value(pArg);
    sOut += ");\n    net->depth--;\n    if (!ok) return 0;\n    " + Value(site.pDest) + " = r;\n";
}

// The arguments of cv_fail and cv_enter for message nMessage.
std::string BlockTranslator::Fail(int nMessage) const
{
    const RunMessage& message = m_pCode->vMessages[static_cast<size_t>(nMessage)];
    return "node, " + std::to_string(message.nLine) + ", " + std::to_string(message.nColumn) + ", " +
           CString(message.pFormat) + ", " + CString(message.sName);
}

std::string BlockTranslator::Value(const Cell* pCell)
{
    // A cell is a slot of the routine being written, a constant, or a network value read through B
    // relative to the block's first value. A cell at index 42 with base 40 gives B[2] with its
    // comment.
    if (Within(pCell, m_pRoutine->vSlots)) return Slot(static_cast<size_t>(pCell - m_pRoutine->vSlots.data()));
    if (Within(pCell, m_pCode->vConsts)) return CDouble(*pCell);
    auto found = m_cells.find(pCell);
    if (found != m_cells.end())
        return "B[" + std::to_string(found->second.nIndex - m_nBase) + "]/*" + found->second.sComment + "*/";
    // The placeholder 0 keeps the C text whole while the reason makes Translate fail.
    m_sWhy = "a value outside the network";
    return "0";
}
