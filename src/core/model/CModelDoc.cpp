#include "model/CModelDoc.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "model/BlockLayout.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"
#include "model/LinkGeometryIndex.h"
#include "model/LinkQueryLog.h"
#include "model/PortIndex.h"
#include "script/IncludeSource.h"

namespace {

const char kDefaultScript[] = "module [Output] = Function(Input)\r\n{\r\n\r\n}";

}  // namespace

CModelDoc::CModelDoc() : m_rcView{kUseDefault, kUseDefault, 600, 400} {}

CModelDoc::CModelDoc(CBlockUnit* pParent) : CModelDoc() { m_pParentBlock = pParent; }

CModelDoc::~CModelDoc()
{
    // A worker still walking this document must end before anything goes.
    if (m_pWorker != nullptr) {
        Stop();
        WaitForWorker();
    }
    // A port under a branch end still points at the branch, which does not
    // clear it; the ports forget every link before the links go.
    for (CBlockUnit* pBlock : m_lBlockLst) {
        for (CVariable* pPort : pBlock->m_vInput) pPort->m_pLink = nullptr;
        for (CVariable* pPort : pBlock->m_vOutput) pPort->m_pLink = nullptr;
    }
    for (CLinkUnit* pLink : m_lLinkLst) delete pLink;
    DetachAllFromParent();
    for (CBlockUnit* pBlock : m_lBlockLst) delete pBlock;
}

// A port block's hidden side is also a port of the enclosing subsystem.
void CModelDoc::AttachToParent(CBlockUnit* pBlock)
{
    if (m_pParentBlock == nullptr) return;
    if (pBlock->m_nType == BLOCK_INPUT) m_pParentBlock->AddInput(pBlock->m_vInput.front());
    if (pBlock->m_nType == BLOCK_OUTPUT) m_pParentBlock->AddOutput(pBlock->m_vOutput.front());
    if (pBlock->IsPortBlock()) LayOutBlock(*m_pParentBlock);
}

void CModelDoc::DetachFromParent(CBlockUnit* pBlock)
{
    if (m_pParentBlock == nullptr) return;
    if (pBlock->m_nType == BLOCK_INPUT) m_pParentBlock->DelInput(pBlock->m_vInput.front());
    if (pBlock->m_nType == BLOCK_OUTPUT) m_pParentBlock->DelOutput(pBlock->m_vOutput.front());
    if (pBlock->IsPortBlock()) LayOutBlock(*m_pParentBlock);
}

// All ports at once: one at a time, every removal would shift the rest of
// the subsystem's list.
void CModelDoc::DetachAllFromParent()
{
    if (m_pParentBlock == nullptr) return;
    std::vector<const CVariable*> vPorts;
    for (const CBlockUnit* pBlock : m_lBlockLst) {
        if (pBlock->m_nType == BLOCK_INPUT) vPorts.push_back(pBlock->m_vInput.front());
        if (pBlock->m_nType == BLOCK_OUTPUT) vPorts.push_back(pBlock->m_vOutput.front());
    }
    m_pParentBlock->DelPorts(std::move(vPorts));
}

void CModelDoc::AddBlock(unsigned nType, int x, int y)
{
    CBlockUnit* pBlock = new CBlockUnit(nType, x, y);
    switch (nType) {
    case BLOCK_FUNCTION:
        pBlock->m_sName = "Function";
        pBlock->m_sScript = kDefaultScript;
        pBlock->Compile();
        break;
    case BLOCK_SUBSYSTEM:
        pBlock->m_sName = "Subsystem";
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
        FATAL_IF(true);
    }
    AddBlock(pBlock);
}

void CModelDoc::AddBlock(CBlockUnit* pBlock)
{
    pBlock->m_pParentDoc = this;
    AttachToParent(pBlock);
    LayOutBlock(*pBlock);
    m_lBlockLst.push_back(pBlock);
    if (m_pBlockCurr != nullptr) m_pBlockCurr->m_bSelected = 0;
    pBlock->m_bSelected = 1;
    m_pBlockCurr = pBlock;
}

namespace {

void RenewSubDoc(CBlockUnit* pBlock)
{
    delete pBlock->m_pSubDoc;
    pBlock->m_pSubDoc = new CModelDoc(pBlock);
}

}  // namespace

FileResult CModelDoc::LoadSubsystem(CBlockUnit* pBlock, const char* pPath)
{
    FATAL_IF(pBlock->m_nType != BLOCK_SUBSYSTEM);
    ReleasePortsOf(pBlock);
    RenewSubDoc(pBlock);
    FileResult result = pBlock->m_pSubDoc->Load(pPath);
    if (!result.Ok()) RenewSubDoc(pBlock);
    LayOutBlock(*pBlock);
    return result;
}

void CModelDoc::AddLink(int x, int y)
{
    CLinkUnit* pLink = new CLinkUnit(x, y);
    m_lLinkLst.push_back(pLink);
    if (m_pLinkCurr != nullptr) m_pLinkCurr->m_bSelected = 0;
    pLink->m_bSelected = 1;
    m_pLinkCurr = pLink;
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

Size CModelDoc::GetBound() const
{
    Size size;
    for (const CBlockUnit* pBlock : m_lBlockLst) {
        const Rect& rc = pBlock->m_rcBlock;
        size.cx = std::max(size.cx, rc.x + rc.width);
        size.cy = std::max(size.cy, rc.y + rc.height);
    }
    return size;
}

namespace {

// A plain click selects the object alone unless it is already part of the
// selection, so that a selected group can be dragged as a whole.
template <typename T>
void ApplyClick(T* pObject, int bToggle, CModelDoc& doc)
{
    if (bToggle) {
        pObject->m_bSelected = !pObject->m_bSelected;
    } else if (!pObject->m_bSelected) {
        doc.CleanSelection();
        pObject->m_bSelected = 1;
    }
}

}  // namespace

int CModelDoc::Selected(int x, int y, int bToggle)
{
    m_pBlockCurr = nullptr;
    m_pLinkCurr = nullptr;
    auto itHit = m_lBlockLst.end();
    for (auto it = m_lBlockLst.begin(); it != m_lBlockLst.end(); ++it)
        if ((*it)->SelectBlock(x, y)) itHit = it;
    if (itHit != m_lBlockLst.end()) {
        m_pBlockCurr = *itHit;
        ApplyClick(m_pBlockCurr, bToggle, *this);
        RaiseBlock(itHit);
        return 1;
    }
    for (CLinkUnit* pLink : m_lLinkLst)
        if (pLink->SelectLink(x, y)) m_pLinkCurr = pLink;
    if (m_pLinkCurr == nullptr) {
        CleanSelection();
        return 0;
    }
    ApplyClick(m_pLinkCurr, bToggle, *this);
    return 1;
}

// The hit block trades places with the last one, so it is drawn on top.
void CModelDoc::RaiseBlock(std::list<CBlockUnit*>::iterator itBlock)
{
    std::iter_swap(itBlock, std::prev(m_lBlockLst.end()));
}

void CModelDoc::CleanSelection()
{
    for (CBlockUnit* pBlock : m_lBlockLst) pBlock->m_bSelected = 0;
    for (CLinkUnit* pLink : m_lLinkLst) pLink->m_bSelected = 0;
}

void CModelDoc::BoxSelection(const Rect& rc)
{
    if (m_pBlockCurr != nullptr) {
        m_pBlockCurr->m_bSelected = 0;
        m_pBlockCurr = nullptr;
    }
    if (m_pLinkCurr != nullptr) {
        m_pLinkCurr->m_bSelected = 0;
        m_pLinkCurr = nullptr;
    }
    for (CBlockUnit* pBlock : m_lBlockLst) pBlock->BoxSelection(rc);
    for (CLinkUnit* pLink : m_lLinkLst) pLink->BoxSelection(rc);
}

void CModelDoc::SelectAll()
{
    m_pBlockCurr = nullptr;
    m_pLinkCurr = nullptr;
    for (CBlockUnit* pBlock : m_lBlockLst) pBlock->m_bSelected = 1;
    for (CLinkUnit* pLink : m_lLinkLst) pLink->m_bSelected = 1;
}

std::optional<Point> CModelDoc::SelectionCorner() const
{
    std::optional<Point> corner;
    auto take = [&corner](const Point& pt) {
        corner = corner ? Point{std::min(corner->x, pt.x), std::min(corner->y, pt.y)} : pt;
    };
    for (const CBlockUnit* pBlock : m_lBlockLst)
        if (pBlock->m_bSelected) take(Point{pBlock->m_rcBlock.x, pBlock->m_rcBlock.y});
    for (const CLinkUnit* pLink : m_lLinkLst)
        if (pLink->m_bSelected)
            for (const Point& pt : pLink->m_vPoint) take(pt);
    return corner;
}

void CModelDoc::MoveSelection(int dx, int dy)
{
    for (CBlockUnit* pBlock : m_lBlockLst) {
        if (!pBlock->m_bSelected) continue;
        pBlock->MoveBlock(dx, dy);
        LayOutBlock(*pBlock);
    }
    for (CLinkUnit* pLink : m_lLinkLst)
        if (pLink->m_bSelected) pLink->MoveLink(dx, dy);
}

void CModelDoc::RoundSelection()
{
    for (CBlockUnit* pBlock : m_lBlockLst) {
        if (!pBlock->m_bSelected) continue;
        pBlock->RoundBlock();
        LayOutBlock(*pBlock);
    }
    for (CLinkUnit* pLink : m_lLinkLst)
        if (pLink->m_bSelected) pLink->RoundLink();
}

void CModelDoc::DelSelection()
{
    for (auto it = m_lBlockLst.begin(); it != m_lBlockLst.end();) {
        CBlockUnit* pBlock = *it;
        if (!pBlock->m_bSelected) {
            ++it;
            continue;
        }
        it = m_lBlockLst.erase(it);
        if (pBlock == m_pBlockCurr) m_pBlockCurr = nullptr;
        ReleasePortsOf(pBlock);
        DetachFromParent(pBlock);
        delete pBlock;
    }
    for (auto it = m_lLinkLst.begin(); it != m_lLinkLst.end();) {
        CLinkUnit* pLink = *it;
        if (!pLink->m_bSelected) {
            ++it;
            continue;
        }
        it = m_lLinkLst.erase(it);
        DestroyLink(pLink);
    }
}

// Ports and branches may still point at a link until the next Update, and a
// port under a branch end is not cleared by the link itself.
void CModelDoc::DropLinkReferences(const CLinkUnit* pLink)
{
    for (CBlockUnit* pBlock : m_lBlockLst) {
        for (CVariable* pPort : pBlock->m_vInput)
            if (pPort->m_pLink == pLink) pPort->m_pLink = nullptr;
        for (CVariable* pPort : pBlock->m_vOutput)
            if (pPort->m_pLink == pLink) pPort->m_pLink = nullptr;
    }
    for (CLinkUnit* pOther : m_lLinkLst) {
        if (pOther->m_pLinkStart == pLink) pOther->m_pLinkStart = nullptr;
        if (pOther->m_pLinkEnd == pLink) pOther->m_pLinkEnd = nullptr;
    }
}

// A port records only one of the links that end on it, and clears only that
// one when it goes; every link must let go of a port that goes or leaves. A
// port block's outer side is also a port of the enclosing subsystem, wired in
// the document that holds the subsystem.
void CModelDoc::ReleasePortsOf(const CBlockUnit* pBlock)
{
    ReleaseLinksTo(pBlock->m_vInput);
    ReleaseLinksTo(pBlock->m_vOutput);
    CModelDoc* pOuter = OuterDoc();
    if (pOuter == nullptr) return;
    if (pBlock->m_nType == BLOCK_INPUT) pOuter->ReleaseLinksTo(pBlock->m_vInput);
    if (pBlock->m_nType == BLOCK_OUTPUT) pOuter->ReleaseLinksTo(pBlock->m_vOutput);
}

// The ports also forget their links: a cut block's ports may be pasted
// elsewhere, after the links they knew are gone.
void CModelDoc::ReleaseLinksTo(const std::vector<CVariable*>& vPorts)
{
    // Sorted, so a subsystem with many ports costs no search per port and link.
    std::vector<const CVariable*> vSorted(vPorts.begin(), vPorts.end());
    std::sort(vSorted.begin(), vSorted.end());
    auto release = [&vSorted](CVariable*& pEnd) {
        if (pEnd != nullptr && std::binary_search(vSorted.begin(), vSorted.end(), pEnd)) pEnd = nullptr;
    };
    for (CLinkUnit* pLink : m_lLinkLst) {
        release(pLink->m_pPortStart);
        release(pLink->m_pPortEnd);
    }
    for (CVariable* pPort : vPorts) pPort->m_pLink = nullptr;
}

// The document holding the subsystem this one is nested in, if any.
CModelDoc* CModelDoc::OuterDoc() const
{
    return m_pParentBlock != nullptr ? m_pParentBlock->m_pParentDoc : nullptr;
}

void CModelDoc::MarkModified()
{
    if (CModelDoc* pOuter = OuterDoc())
        pOuter->MarkModified();
    else
        m_bModified = true;
}

void CModelDoc::MarkUnmodified()
{
    if (CModelDoc* pOuter = OuterDoc())
        pOuter->MarkUnmodified();
    else
        m_bModified = false;
}

bool CModelDoc::IsModified() const
{
    const CModelDoc* pOuter = OuterDoc();
    return pOuter ? pOuter->IsModified() : m_bModified;
}

bool CModelDoc::ScheduleCanRun(int32_t nSimMode, double dSimLength, double dStepTime)
{
    return nSimMode == 0 || (dSimLength > 0 && dStepTime > 0);
}

bool CModelDoc::TooManyCycles() const
{
    return m_nSimMode != 0 && m_dStepTime > 0 && m_dSimLength / m_dStepTime > kMaxFixedStepCycles;
}

const std::string& CModelDoc::FilePath() const
{
    const CModelDoc* pOuter = OuterDoc();
    return pOuter ? pOuter->FilePath() : m_sFilePath;
}

IncludeSource* CModelDoc::Includes() const
{
    const CModelDoc* pOuter = OuterDoc();
    return pOuter ? pOuter->Includes() : m_pIncludes.get();
}

// The link must already be out of the list.
void CModelDoc::DestroyLink(CLinkUnit* pLink)
{
    if (pLink == m_pLinkCurr) m_pLinkCurr = nullptr;
    DropLinkReferences(pLink);
    delete pLink;
}

void CModelDoc::RenameBlock(CBlockUnit* pBlock, const std::string& sName)
{
    pBlock->m_sName = sName;
    if (pBlock->IsPortBlock()) {
        if (!pBlock->m_vInput.empty()) pBlock->m_vInput.front()->m_sName = sName;
        if (!pBlock->m_vOutput.empty()) pBlock->m_vOutput.front()->m_sName = sName;
        if (m_pParentBlock != nullptr) LayOutBlock(*m_pParentBlock);
    }
    LayOutBlock(*pBlock);
}

void CModelDoc::SizeCurrBlock(int x, int y)
{
    FATAL_IF(m_pBlockCurr == NULL);
    m_pBlockCurr->SizeBlock(x, y);
    LayOutBlock(*m_pBlockCurr);
}

int CModelDoc::OverCurrBlockSizeBox(int x, int y) const
{
    FATAL_IF(m_pBlockCurr == NULL);
    return m_pBlockCurr->OverSizeBox(x, y);
}

int CModelDoc::OverCurrBlockTitle(int x, int y) const
{
    FATAL_IF(m_pBlockCurr == NULL);
    return m_pBlockCurr->OverTitle(x, y);
}

// The block leaves the document with its ports unlinked, to the caller.
int CModelDoc::DelCurrBlock()
{
    FATAL_IF(m_pBlockCurr == NULL);
    ReleasePortsOf(m_pBlockCurr);
    DetachFromParent(m_pBlockCurr);
    m_pBlockCurr->m_pParentDoc = nullptr;
    m_lBlockLst.remove(m_pBlockCurr);
    m_pBlockCurr = nullptr;
    return Check();
}

int CModelDoc::AddCurrLinkPoint(int x, int y)
{
    FATAL_IF(m_pLinkCurr == NULL);
    return m_pLinkCurr->AddPoint(x, y);
}

Point CModelDoc::GetCurrLinkLastPoint() const
{
    FATAL_IF(m_pLinkCurr == NULL);
    return m_pLinkCurr->GetLastPoint();
}

void CModelDoc::MoveCurrLinkPoint(int x, int y)
{
    FATAL_IF(m_pLinkCurr == NULL);
    m_pLinkCurr->MoveCurrPoint(x, y);
}

int CModelDoc::DelCurrLinkPoint()
{
    FATAL_IF(m_pLinkCurr == NULL);
    m_pLinkCurr->DelCurrPoint();
    return Check();
}

// A link that never got a second point leaves nothing behind.
void CModelDoc::CheckCurrLink()
{
    FATAL_IF(m_pLinkCurr == NULL);
    if (m_pLinkCurr->GetPointCount() == 1) TrimCurrLink(0);
}

void CModelDoc::TrimCurrLink(size_t nPoints)
{
    FATAL_IF(m_pLinkCurr == NULL);
    if (nPoints > 0) {
        if (m_pLinkCurr->m_vPoint.size() > nPoints) m_pLinkCurr->m_vPoint.resize(nPoints);
        return;
    }
    m_lLinkLst.remove(m_pLinkCurr);
    DestroyLink(m_pLinkCurr);
}

namespace {

// The output port feeding a link, if either of its ends has one.
CVariable* SourceOf(const CLinkUnit* pLink)
{
    if (pLink->m_pPortStart != nullptr && pLink->m_pPortStart->m_nKind == VAR_OUTPUT) return pLink->m_pPortStart;
    if (pLink->m_pPortEnd != nullptr && pLink->m_pPortEnd->m_nKind == VAR_OUTPUT) return pLink->m_pPortEnd;
    return nullptr;
}

}  // namespace

// Lays every block out and re-derives every link end from geometry. A link that starts or ends on
// another link takes that link's source, so one output feeds several inputs.
// Ports and links are found through indexes, as GetIOPort and GetLink would
// find them, current points of the links tested included; the tests wire
// with those searches themselves to hold the indexes to them.
void CModelDoc::Update()
{
    for (CBlockUnit* pBlock : m_lBlockLst) LayOutBlock(*pBlock);
    const PortIndex ports(m_lBlockLst);
    const std::vector<CLinkUnit*> vLinks(m_lLinkLst.begin(), m_lLinkLst.end());
    const LinkGeometryIndex links(vLinks);
    LinkQueryLog log;
    Wire([&ports](const Point& pt) { return ports.Find(pt.x, pt.y); },
         [&links, &log, &vLinks](const Point& pt, size_t nSelf) -> CLinkUnit* {
             LinkGeometryIndex::Hit hit = links.Find(pt.x, pt.y, static_cast<int32_t>(nSelf));
             log.Record(static_cast<int32_t>(nSelf), hit);
             return hit.nLink == LinkGeometryIndex::kNone ? nullptr : vLinks[hit.nLink];
         });
    log.ApplyTo(vLinks);
}

void CModelDoc::Wire(const PortAt& portAt, const LinkAt& linkAt)
{
    size_t n = 0;
    for (auto it = m_lLinkLst.begin(); it != m_lLinkLst.end(); ++it, ++n) {
        CLinkUnit* pLink = *it;
        if (pLink->m_vPoint.empty()) continue;
        Point ptStart = pLink->m_vPoint.front();
        Point ptEnd = pLink->m_vPoint.back();
        CVariable* pPortStart = portAt(ptStart);
        CVariable* pPortEnd = portAt(ptEnd);
        CLinkUnit* pLinkStart = linkAt(ptStart, n);
        CLinkUnit* pLinkEnd = linkAt(ptEnd, n);
        if (pLink->m_pLinkStart == nullptr && pLink->m_pPortStart != nullptr) pLink->m_pPortStart->m_pLink = nullptr;
        if (pLink->m_pLinkEnd == nullptr && pLink->m_pPortEnd != nullptr) pLink->m_pPortEnd->m_pLink = nullptr;
        pLink->m_pLinkStart = pLinkStart;
        pLink->m_pLinkEnd = pLinkEnd;
        pLink->m_pPortStart = pPortStart;
        pLink->m_pPortEnd = pPortEnd;
        if (pLinkStart != nullptr)
            if (CVariable* pSource = SourceOf(pLinkStart)) pLink->m_pPortStart = pSource;
        if (pLinkEnd != nullptr)
            if (CVariable* pSource = SourceOf(pLinkEnd)) pLink->m_pPortEnd = pSource;
        if (pPortStart != nullptr) pPortStart->m_pLink = pLink;
        if (pPortEnd != nullptr) pPortEnd->m_pLink = pLink;
    }
}
