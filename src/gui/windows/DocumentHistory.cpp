#include "windows/DocumentHistory.h"

#include <memory>
#include <unordered_map>

#include "script/RunFlag.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "engine/RunPause.h"
#include "windows/BlockWindowTable.h"
#include "windows/CDataScope.h"
#include "windows/CModelView.h"
#include "windows/CSourceEditor.h"
#include "windows/FileErrorBox.h"

namespace {

// A window's own placement wins over the one in the state undone to: the
// window stays where it is.
void KeepViewPlacement(const CModelDoc& from, CModelDoc& to)
{
    to.m_rcView = from.m_rcView;
    to.m_nScrollX = from.m_nScrollX;
    to.m_nScrollY = from.m_nScrollY;
}

void MoveSubsystemView(CBlockUnit* pFrom, CBlockUnit* pTo)
{
    BlockWindowTable& windows = BlockWindowsOpen();
    CModelView* pView = windows.View(pFrom);
    KeepViewPlacement(*pFrom->m_pSubDoc, *pTo->m_pSubDoc);
    windows.SetView(pFrom, nullptr);
    windows.SetView(pTo, pView);
    pView->ShowDocument(pTo->m_pSubDoc);
}

// Each window of a block of from whose serial a block of to has moves to
// that block; the rest stay with from, to close with it.
void MoveBlockWindows(const CModelDoc& from, const CModelDoc& to)
{
    std::unordered_map<uint64_t, CBlockUnit*> mBlocks;
    for (CBlockUnit* pBlock : BlocksInSaveOrder(to)) mBlocks.emplace(pBlock->m_nSerial, pBlock);
    const BlockWindowTable& windows = BlockWindowsOpen();
    for (CBlockUnit* pFrom : BlocksInSaveOrder(from)) {
        auto it = mBlocks.find(pFrom->m_nSerial);
        if (it == mBlocks.end()) continue;
        CBlockUnit* pTo = it->second;
        if (windows.Editor(pFrom) && !windows.Editor(pTo)) {
            pTo->m_rcEditor = pFrom->m_rcEditor;
            windows.Editor(pFrom)->Rebind(pTo);
        }
        if (windows.Scope(pFrom) && !windows.Scope(pTo)) {
            pTo->m_rcScope = pFrom->m_rcScope;
            windows.Scope(pFrom)->Rebind(pTo);
        }
        if (windows.View(pFrom) && pTo->m_pSubDoc && !windows.View(pTo)) MoveSubsystemView(pFrom, pTo);
    }
}

// What the root document holds beyond its network: its run's clock and
// statistics.
void KeepRootState(const CModelDoc& from, CModelDoc& to)
{
    KeepViewPlacement(from, to);
    to.m_simHooks = from.m_simHooks;
    to.m_dSimTime = from.m_dSimTime;
    to.m_dCycleTime = from.m_dCycleTime;
}

}  // namespace

DocumentHistory::DocumentHistory(CModelView* pRootView) : m_pRootView(pRootView)
{
    m_history.Reset(*pRootView->m_pDocument);
}

void DocumentHistory::Record(bool bGoesOn)
{
    m_history.Record(*m_pRootView->m_pDocument, bGoesOn);
    FollowSavedState();
}

void DocumentHistory::EndGesture()
{
    m_history.EndGesture(*m_pRootView->m_pDocument);
    FollowSavedState();
}

// An edit that came back to the state on disk leaves nothing to save.
void DocumentHistory::FollowSavedState()
{
    if (m_history.IsSaved()) m_pRootView->m_pDocument->MarkUnmodified();
}

void DocumentHistory::ChangedWithoutEdit()
{
    m_history.Refresh(*m_pRootView->m_pDocument);
}

void DocumentHistory::MarkSaved()
{
    m_history.MarkSaved(*m_pRootView->m_pDocument);
}

bool DocumentHistory::CanUndo() const
{
    return !g_bRun && m_history.CanUndo();
}

bool DocumentHistory::CanRedo() const
{
    return !g_bRun && m_history.CanRedo();
}

bool DocumentHistory::Undo()
{
    return Step(true);
}

bool DocumentHistory::Redo()
{
    return Step(false);
}

bool DocumentHistory::Step(bool bUndo)
{
    if (g_bRun || AnyViewDragging()) return false;
    // A stopped run's worker may still be finishing its last cycle on the
    // document about to go.
    CModelDoc* pRoot = m_pRootView->m_pDocument;
    WaitServing([pRoot] { pRoot->WaitForWorker(); });
    m_history.EndGesture(*pRoot);
    const std::string& sFilePath = pRoot->FilePath();
    FileResult refused;
    std::unique_ptr<CModelDoc> pDoc = bUndo ? m_history.Undo(sFilePath, refused) : m_history.Redo(sFilePath, refused);
    ShowFileError(refused);
    if (!pDoc) return false;
    Show(pDoc.release());
    return true;
}

bool DocumentHistory::AnyViewDragging() const
{
    if (m_pRootView->IsDragging()) return true;
    for (const CBlockUnit* pBlock : BlocksInSaveOrder(*m_pRootView->m_pDocument))
        if (CModelView* pView = BlockWindowsOpen().View(pBlock); pView && pView->IsDragging()) return true;
    return false;
}

void DocumentHistory::Show(CModelDoc* pDoc)
{
    CModelDoc* pOld = m_pRootView->m_pDocument;
    MoveBlockWindows(*pOld, *pDoc);
    KeepRootState(*pOld, *pDoc);
    if (!m_history.IsSaved()) pDoc->MarkModified();
    m_pRootView->ShowDocument(pDoc);
    delete pOld;
}
