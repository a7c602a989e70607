/*
 * Implements the block itself: geometry and hit tests on its rectangle, ownership of its
 * variables, statements and function library, and its compile, check and execute steps. Each
 * single list change goes through List, Unlist or DeleteListed, so a built BlockNames stays in
 * step, while DelPorts discards it instead. Compile sets m_bError, Check and Execute read and
 * update it, and subsystem blocks hand each call to their inner document.
 */
#include "model/CBlockUnit.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "script/Code.h"
#include "script/Statement.h"
#include "script/Symbols.h"
#include "model/BlockLayout.h"
#include "model/BlockNames.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/Compiler.h"
#include "model/CoreHooks.h"

namespace {

// Editor and scope windows start at kUseDefault for both coordinates, 640 by 480.
const Rect kDefaultPlacement{kUseDefault, kUseDefault, 640, 480};

void DeleteAll(std::vector<CVariable*>& vList)
{
    for (CVariable* pVar : vList) delete pVar;
    vList.clear();
}

void Remove(std::vector<CVariable*>& vList, CVariable* pVar)
{
    auto it = std::find(vList.begin(), vList.end(), pVar);
    if (it != vList.end()) vList.erase(it);
}

}  // namespace

CBlockUnit::CBlockUnit() = default;

uint64_t CBlockUnit::NewSerial()
{
    // Atomic, so blocks made on different threads still get distinct serials; the first serial is
    // 1.
    static std::atomic<uint64_t> s_nLast{0};
    return ++s_nLast;
}

CBlockUnit::CBlockUnit(unsigned nType, unsigned x, unsigned y)
    : m_nType(nType), m_rcEditor(kDefaultPlacement), m_rcScope(kDefaultPlacement)
{
    // Starts at its minimum size, which depends on the type set above.
    m_rcBlock = Rect{static_cast<int32_t>(x), static_cast<int32_t>(y), GetMinWidth(), GetMinHeight()};
}

CBlockUnit::~CBlockUnit()
{
    // Windows showing the block are closed before any of its variables are deleted.
    g_hooks.CloseBlockWindows(this);
    if (m_nType != BLOCK_SUBSYSTEM) {
        DeleteAll(m_vInput);
        DeleteAll(m_vOutput);
    }
    DeleteAll(m_vGlobal);
    // The inner document deletes its port blocks and with them our ports.
    delete m_pSubDoc;
    if (m_pStmt != nullptr) stmt_free(m_pStmt);
    ClrLibrary();
}

void CBlockUnit::MoveBlock(int dx, int dy)
{
    m_rcBlock.x += dx;
    m_rcBlock.y += dy;
}

void CBlockUnit::SizeBlock(int x2, int y2)
{
    m_rcBlock.width = x2 - m_rcBlock.x;
    // A port block keeps the title height whatever the drag; other blocks take the new bottom
    // edge.
    m_rcBlock.height = IsPortBlock() ? kTitleHeight : y2 - m_rcBlock.y;
}

void CBlockUnit::RoundBlock()
{
    // The position is snapped and kept off negative coordinates; the size is only snapped.
    m_rcBlock.x = std::max(SnapToGrid(m_rcBlock.x), 0);
    m_rcBlock.y = std::max(SnapToGrid(m_rcBlock.y), 0);
    m_rcBlock.width = SnapToGrid(m_rcBlock.width);
    m_rcBlock.height = SnapToGrid(m_rcBlock.height);
}

int CBlockUnit::GetMinHeight() const
{
    if (IsPortBlock()) return kTitleHeight;
    size_t nRows = std::max(m_vInput.size(), m_vOutput.size());
    // One row per port on the longer side: 2 inputs and 3 outputs give kTitleHeight + 3 *
    // kPortPitch.
    return kTitleHeight + kPortPitch * static_cast<int>(nRows);
}

int CBlockUnit::GetMinWidth() const
{
    int nWidest = m_nTitleWidth;
    size_t nRows = std::max(m_vInput.size(), m_vOutput.size());
    for (size_t r = 0; r < nRows; r++) {
        int nRow = 0;
        // An input block's inputs and an output block's outputs are hidden, so they take no width.
        if (r < m_vInput.size() && m_nType != BLOCK_INPUT) nRow += m_vInput[r]->m_nLabelWidth;
        if (r < m_vOutput.size() && m_nType != BLOCK_OUTPUT) nRow += m_vOutput[r]->m_nLabelWidth;
        nWidest = std::max(nWidest, nRow);
    }
    // Ten pixels over the widest of the title and the rows: a title of 40 and a row of 30 + 25
    // gives 65.
    return nWidest + 10;
}

void CBlockUnit::InitBlock()
{
    ForEachShownPort(*this, [](CVariable& port, int x, int y) { port.InitIOPort(x, y); });
}

bool CBlockUnit::SelectBlock(int px, int py) const
{
    return m_rcBlock.x <= px && px < m_rcBlock.x + m_rcBlock.width && m_rcBlock.y <= py &&
           py < m_rcBlock.y + m_rcBlock.height;
}

bool CBlockUnit::OverTitle(int px, int py) const
{
    return m_rcBlock.x <= px && px < m_rcBlock.x + m_rcBlock.width && m_rcBlock.y <= py &&
           py < m_rcBlock.y + kTitleHeight;
}

bool CBlockUnit::OverSizeBox(int px, int py) const
{
    int nRight = m_rcBlock.x + m_rcBlock.width;
    int nBottom = m_rcBlock.y + m_rcBlock.height;
    // The size box is the 6 by 6 square ending 2 pixels inside the bottom right corner.
    return nRight - 8 <= px && px < nRight - 2 && nBottom - 8 <= py && py < nBottom - 2;
}

void CBlockUnit::BoxSelection(const Rect& rc)
{
    int nLeft = std::max(m_rcBlock.x, rc.x);
    int nRight = std::min(m_rcBlock.x + m_rcBlock.width, rc.x + rc.width);
    int nTop = std::max(m_rcBlock.y, rc.y);
    int nBottom = std::min(m_rcBlock.y + m_rcBlock.height, rc.y + rc.height);
    // Selected when the rectangles share some area; touching edges do not count.
    m_bSelected = nLeft < nRight && nTop < nBottom;
}

// A port block's hidden port is a port of the subsystem outside, placed in
// that document's coordinates: no link of this document ends on it.
CVariable* CBlockUnit::GetIOPort(int px, int py) const
{
    if (px == 0 && py == 0) return nullptr;
    CVariable* pHit = nullptr;
    ForEachShownPort(*this, [px, py, &pHit](CVariable& port, int, int) {
        const bool bHit = port.m_nPortX - kPortHalf <= px && px < port.m_nPortX + kPortHalf &&
                          port.m_nPortY - kPortHalf <= py && py < port.m_nPortY + kPortHalf;
        // Where port squares overlap, the first in shown order wins, inputs before outputs.
        if (bHit && pHit == nullptr) pHit = &port;
    });
    return pHit;
}

void CBlockUnit::List(std::vector<CVariable*>& vList, int nKind, CVariable* pVar)
{
    pVar->m_nKind = nKind;
    vList.push_back(pVar);
    // With no built map nothing is recorded; Names builds one from the lists on the next lookup.
    if (m_pNames) m_pNames->Listed(nKind, pVar);
}

void CBlockUnit::Unlist(std::vector<CVariable*>& vList, int nKind, CVariable* pVar)
{
    // Removed first, so Unlisted picks the next variable of the name from the list without pVar;
    // pVar is not deleted.
    Remove(vList, pVar);
    if (m_pNames) m_pNames->Unlisted(nKind, vList, pVar);
}

void CBlockUnit::DeleteListed(std::vector<CVariable*>& vList, int nKind)
{
    DeleteAll(vList);
    if (m_pNames) m_pNames->Cleared(nKind);
}

void CBlockUnit::AddInput(CVariable* pVar) { List(m_vInput, VAR_INPUT, pVar); }
void CBlockUnit::AddOutput(CVariable* pVar) { List(m_vOutput, VAR_OUTPUT, pVar); }
void CBlockUnit::AddGlobal(CVariable* pVar) { List(m_vGlobal, VAR_GLOBAL, pVar); }

void CBlockUnit::DelInput(CVariable* pVar) { Unlist(m_vInput, VAR_INPUT, pVar); }
void CBlockUnit::DelOutput(CVariable* pVar) { Unlist(m_vOutput, VAR_OUTPUT, pVar); }
void CBlockUnit::DelGlobal(CVariable* pVar) { Unlist(m_vGlobal, VAR_GLOBAL, pVar); }
void CBlockUnit::DelPorts(std::vector<const CVariable*> vPorts)
{
    // Sorted once, so each list is filtered with binary searches; the variables are not deleted.
    std::sort(vPorts.begin(), vPorts.end());
    auto gone = [&vPorts](const CVariable* pVar) { return std::binary_search(vPorts.begin(), vPorts.end(), pVar); };
    m_vInput.erase(std::remove_if(m_vInput.begin(), m_vInput.end(), gone), m_vInput.end());
    m_vOutput.erase(std::remove_if(m_vOutput.begin(), m_vOutput.end(), gone), m_vOutput.end());
    m_pNames.reset();  // built again on the next lookup
}

void CBlockUnit::ClrInput() { DeleteListed(m_vInput, VAR_INPUT); }
void CBlockUnit::ClrOutput() { DeleteListed(m_vOutput, VAR_OUTPUT); }
void CBlockUnit::ClrGlobal()
{
    DeleteListed(m_vGlobal, VAR_GLOBAL);
    // The time pointers pointed into the deleted globals.
    m_pTime = m_pDTime = nullptr;
}

const BlockNames& CBlockUnit::Names() const
{
    // Built on the first lookup from the lists as they stand then.
    if (!m_pNames) m_pNames = std::make_unique<BlockNames>(*this);
    return *m_pNames;
}

CVariable* CBlockUnit::GetVariable(const char* pName) const
{
    return FindStatic(sym_find(pName));  // a name never interned names no variable
}

CVariable* CBlockUnit::FindStatic(int nSym) const { return Names().FindStatic(nSym); }

void CBlockUnit::FindTimeVariables()
{
    m_pTime = FindStatic(sym_find("TIME"));
    m_pDTime = FindStatic(sym_find("DTIME"));
}

void CBlockUnit::AddLibrary(const char* pName, stmt* pBody)
{
    const int nSym = sym_intern(pName);  // so a lookup by name finds it
    // The index recorded is the one the push_back below gives it.
    if (m_pNames) m_pNames->AddedFunction(nSym, static_cast<int>(m_vLibrary.size()));
    m_vLibrary.push_back(Function{pName, pBody});
}

int CBlockUnit::FindLibrary(int nSym) const { return Names().FindFunction(nSym); }

stmt* CBlockUnit::GetLibrary(const char* pName) const
{
    const int nAt = FindLibrary(sym_find(pName));
    // FindLibrary's -1 for an unknown name gives null.
    return nAt >= 0 ? m_vLibrary[static_cast<size_t>(nAt)].m_pBody : nullptr;
}

void CBlockUnit::ClrLibrary()
{
    for (Function& fn : m_vLibrary)
        if (fn.m_pBody != nullptr) stmt_free(fn.m_pBody);
    m_vLibrary.clear();
    if (m_pNames) m_pNames->ClearedLibrary();
}

int CBlockUnit::Compile()
{
    // The previous error is cleared and the editor's text saved first; types other than function
    // and subsystem compile trivially.
    m_bError = 0;
    g_hooks.SaveEditorText(this);
    if (m_nType == BLOCK_FUNCTION) return CompileFunction();
    if (m_nType == BLOCK_SUBSYSTEM) return CompileSubsystem();
    return 1;
}

int CBlockUnit::CompileFunction()
{
    // Everything the last compile declared is dropped, so the script rebuilds ports, globals and
    // library from nothing.
    ClrInput();
    ClrOutput();
    ClrGlobal();
    ClrLibrary();
    m_pCode.reset();
    // An error does not stop the steps below: TIME and DTIME are still added and LinkBlock still
    // runs.
    m_bError = !CompileBlock(this);
    // Every function block carries the simulated time and step. Found here as
    // well as at the start of a run, for a block compiled during one.
    AddGlobal(new CVariable("TIME"));
    AddGlobal(new CVariable("DTIME"));
    FindTimeVariables();
    LinkBlock(this);
    // A script cut short by an error would name what its rest declares.
    if (m_bError == 0) WarnUnknownNames(this);
    return m_bError == 0;
}

int CBlockUnit::CompileSubsystem()
{
    // Only a compile failure of the inner document marks this block.
    m_bError = m_pSubDoc->Prepare() == CModelDoc::Failed::kCompile;
    return m_bError == 0;
}

int CBlockUnit::Check()
{
    // A block already in error fails at once.
    if (m_bError) return 0;
    if (m_nType == BLOCK_SUBSYSTEM && !m_pSubDoc->Check()) {
        m_bError = 1;
        return 0;
    }
    // An input block needs no link; every other block needs one on each input, or it is marked in
    // error.
    if (m_nType == BLOCK_INPUT) return 1;
    for (CVariable* pVar : m_vInput) {
        if (pVar->m_pLink == nullptr) {
            m_bError = 1;
            return 0;
        }
    }
    return 1;
}

void CBlockUnit::PreExecute()
{
    // The first cycle samples whatever its time, so a scope starts at TIME 0.
    m_dScopeTime = -std::numeric_limits<double>::infinity();
    g_hooks.ReloadScope(this);
    if (m_nType == BLOCK_SUBSYSTEM) m_pSubDoc->PreExecute();
}

int CBlockUnit::Execute(double dTime, double dDTime)
{
    int nResult = 1;
    switch (m_nType) {
    case BLOCK_INPUT:
    case BLOCK_OUTPUT:
        // A port block passes its first input's value to its first output.
        m_vOutput.front()->m_dValue = m_vInput.front()->m_dValue;
        break;
    case BLOCK_FUNCTION:
        nResult = ExecuteBlock(this, dTime);
        m_bError = !nResult;
        break;
    case BLOCK_SUBSYSTEM:
        nResult = m_pSubDoc->Execute(dTime, dDTime);
        m_bError = !nResult;
        break;
    default:
        break;
    }
    // An open scope samples at most once per 0.00999 s of simulated time. The
    // hook looks for the scope itself, under the lock a closing scope takes:
    // the user may open or close it while this thread runs.
    if (dTime - m_dScopeTime > 0.00999f) {
        g_hooks.UpdateScope(this, dTime);
        m_dScopeTime = dTime;
    }
    return nResult;
}
