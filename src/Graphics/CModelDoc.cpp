/*
 * Holds one diagram's blocks and links and drives them as a whole. The document of a subsystem
 * keeps its parent block, and its Input and Output blocks lend their hidden ports to that block as
 * its own ports; AttachToParent and DetachFromParent keep the two in step as blocks come and go.
 * Compile and Check visit every block and link, Execute copies values along links and then runs
 * the blocks, and Update rebuilds link ends from their drawn points.
 */
#include "Graphics/CModelDoc.h"

#include "Graphics/CBlockUnit.h"
#include "Graphics/CLinkUnit.h"
#include "Graphics/CVariable.h"
#include "Graphics/RunFlag.h"
#include "StdAfx.h"

std::atomic<bool> g_bRun{false};
thread_local bool g_bWatchRun = false;

namespace {

const char kDefaultScript[] = "module [Output] = Function(Input)\r\n{\r\n\r\n}";

}  // namespace

CModelDoc::CModelDoc() : m_rcView{CW_USEDEFAULT, CW_USEDEFAULT, 600, 400} {}

CModelDoc::CModelDoc(CBlockUnit* pParent) : CModelDoc() { m_pParentBlock = pParent; }

CModelDoc::~CModelDoc()
{
    // Links go first; each block then takes its ports back from the parent before it is deleted.
    for (CLinkUnit* pLink : m_lLinkLst) delete pLink;
    for (CBlockUnit* pBlock : m_lBlockLst) {
        DetachFromParent(pBlock);
        delete pBlock;
    }
}

// A port block's hidden side is also a port of the enclosing subsystem.
void CModelDoc::AttachToParent(CBlockUnit* pBlock)
{
    if (m_pParentBlock == nullptr) return;
    // An Input block's input side becomes a parent input and an Output block's output side a
    // parent output; other block types add nothing.
    if (pBlock->m_nType == BLOCK_INPUT) m_pParentBlock->AddInput(pBlock->m_vInput.front());
    if (pBlock->m_nType == BLOCK_OUTPUT) m_pParentBlock->AddOutput(pBlock->m_vOutput.front());
}

void CModelDoc::DetachFromParent(CBlockUnit* pBlock)
{
    if (m_pParentBlock == nullptr) return;
    if (pBlock->m_nType == BLOCK_INPUT) m_pParentBlock->DelInput(pBlock->m_vInput.front());
    if (pBlock->m_nType == BLOCK_OUTPUT) m_pParentBlock->DelOutput(pBlock->m_vOutput.front());
}

void CModelDoc::AddBlock(unsigned nType, int x, int y)
{
    CBlockUnit* pBlock = new CBlockUnit(nType, x, y);
    switch (nType) {
    case BLOCK_FUNCTION:
        pBlock->m_sName = "Function";
        pBlock->m_sScript = kDefaultScript;
        // A new Function block is compiled at once from the default script.
        pBlock->Compile();
        break;
    case BLOCK_SUBSYSTEM:
        pBlock->m_sName = "Subsystem";
        // The child document keeps this block as its parent, so port blocks added inside it become
        // this block's ports.
        pBlock->m_pSubDoc = new CModelDoc(pBlock);
        break;
    case BLOCK_TEXT:
        pBlock->m_sName = "Text";
        break;
    case BLOCK_INPUT:
    case BLOCK_OUTPUT: {
        const char* pName = nType == BLOCK_INPUT ? "Input" : "Output";
        pBlock->m_sName = pName;
        pBlock->AddInput(new CVariable(pName));
        pBlock->AddOutput(new CVariable(pName));
        break;
    }
    default:
        FATAL_IF(TRUE);
    }
    AttachToParent(pBlock);
    m_lBlockLst.push_back(pBlock);
    // The new block becomes the selected and current block, and the previous current block is
    // deselected.
    if (m_pBlockCurr != nullptr) m_pBlockCurr->m_bSelected = 0;
    pBlock->m_bSelected = 1;
    m_pBlockCurr = pBlock;
}

int CModelDoc::Compile()
{
    int bOk = 1;
    // There is no early exit: every block is compiled even after a failure, and the result is 0 if
    // any failed.
    for (CBlockUnit* pBlock : m_lBlockLst)
        if (!pBlock->Compile()) bOk = 0;
    return bOk;
}

int CModelDoc::Check()
{
    int bOk = 1;
    for (CBlockUnit* pBlock : m_lBlockLst)
        if (!pBlock->Check()) bOk = 0;
    for (CLinkUnit* pLink : m_lLinkLst)
        if (!pLink->Check()) bOk = 0;
    return bOk;
}

void CModelDoc::PreExecute()
{
    for (CBlockUnit* pBlock : m_lBlockLst) pBlock->PreExecute();
}

// Links copy before blocks run, so every link adds one cycle of delay.
int CModelDoc::Execute(double dTime, double dDTime)
{
    if (!ExecuteLinks()) return 0;
    return ExecuteBlocks(dTime, dDTime);
}

int CModelDoc::ExecuteLinks()
{
    for (CLinkUnit* pLink : m_lLinkLst) {
        if (!pLink->Execute()) {
            g_bRun = false;
            return 0;
        }
    }
    return 1;
}

int CModelDoc::ExecuteBlocks(double dTime, double dDTime)
{
    for (CBlockUnit* pBlock : m_lBlockLst) {
        if (pBlock->m_nType == BLOCK_FUNCTION) {
            // Function blocks get the cycle's time and step in their TIME and DTIME variables
            // before they run; a missing one stops the program.
            CVariable* pVar = pBlock->GetVariable("TIME", 0);
            FATAL_IF(pVar == NULL);
            pVar->m_dValue = dTime;
            pVar = pBlock->GetVariable("DTIME", 0);
            FATAL_IF(pVar == NULL);
            pVar->m_dValue = dDTime;
        }
        // The first failing block clears g_bRun and skips the blocks after it in this cycle.
        if (!pBlock->Execute(dTime, dDTime)) {
            g_bRun = false;
            return 0;
        }
    }
    return 1;
}

CLinkUnit* CModelDoc::GetLink(int x, int y, const CLinkUnit* pExclude) const
{
    for (CLinkUnit* pLink : m_lLinkLst)
        if (pLink != pExclude && pLink->SelectLink(x, y)) return pLink;
    return nullptr;
}

CVariable* CModelDoc::GetIOPort(int x, int y) const
{
    for (CBlockUnit* pBlock : m_lBlockLst)
        if (CVariable* pPort = pBlock->GetIOPort(x, y)) return pPort;
    return nullptr;
}

namespace {

// The output port feeding a link, if either of its ends has one.
CVariable* SourceOf(const CLinkUnit* pLink)
{
    // The start end is checked first, so a link with outputs at both ends yields its start.
    if (pLink->m_pPortStart != nullptr && pLink->m_pPortStart->m_nKind == VAR_OUTPUT) return pLink->m_pPortStart;
    if (pLink->m_pPortEnd != nullptr && pLink->m_pPortEnd->m_nKind == VAR_OUTPUT) return pLink->m_pPortEnd;
    return nullptr;
}

}  // namespace

// Re-derives every link end from geometry. A link that starts or ends on
// another link takes that link's source, so one output feeds several inputs.
void CModelDoc::Update()
{
    for (CBlockUnit* pBlock : m_lBlockLst) pBlock->InitBlock();
    for (CLinkUnit* pLink : m_lLinkLst) {
        if (pLink->m_vPoint.empty()) continue;
        Point ptStart = pLink->m_vPoint.front();
        Point ptEnd = pLink->m_vPoint.back();
        CVariable* pPortStart = GetIOPort(ptStart.x, ptStart.y);
        CVariable* pPortEnd = GetIOPort(ptEnd.x, ptEnd.y);
        CLinkUnit* pLinkStart = GetLink(ptStart.x, ptStart.y, pLink);
        CLinkUnit* pLinkEnd = GetLink(ptEnd.x, ptEnd.y, pLink);
        // An end that was on another link may hold that link's source, whose back pointer is not
        // this link's to clear, so only ends that were not on a link are cleared.
        if (pLink->m_pLinkStart == nullptr && pLink->m_pPortStart != nullptr) pLink->m_pPortStart->m_pLink = nullptr;
        if (pLink->m_pLinkEnd == nullptr && pLink->m_pPortEnd != nullptr) pLink->m_pPortEnd->m_pLink = nullptr;
        pLink->m_pLinkStart = pLinkStart;
        pLink->m_pLinkEnd = pLinkEnd;
        pLink->m_pPortStart = pPortStart;
        pLink->m_pPortEnd = pPortEnd;
        // If B starts on link A whose start is output port P, B's start becomes P, so P feeds A's
        // and B's ends. A is read as it stands: updated in this pass if it comes earlier in the
        // list, otherwise from the last pass.
        if (pLinkStart != nullptr)
            if (CVariable* pSource = SourceOf(pLinkStart)) pLink->m_pPortStart = pSource;
        if (pLinkEnd != nullptr)
            if (CVariable* pSource = SourceOf(pLinkEnd)) pLink->m_pPortEnd = pSource;
        // Only ports found at the points link back; a source taken from another link keeps its own
        // link.
        if (pPortStart != nullptr) pPortStart->m_pLink = pLink;
        if (pPortEnd != nullptr) pPortEnd->m_pLink = pLink;
    }
}
