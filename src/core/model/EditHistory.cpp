/*
 * Keeps a network's undo and redo history as the bytes Save writes plus the block serials in save
 * order. Record pushes the previous current state and snapshots the new one, folding the edits of
 * an ongoing gesture into one step. Undo and Redo rebuild a document from a stored state, and only
 * once loading succeeds do they move states between the stacks. Ids from m_nLastId tell states
 * apart for IsSaved; Refresh and MarkSaved take a new snapshot without making a step and keep the
 * id.
 */
#include "model/EditHistory.h"

#include <sstream>

#include "script/Assert.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/QuietCompile.h"

namespace {

void AppendBlocks(const CModelDoc& doc, std::vector<CBlockUnit*>& vBlocks)
{
    for (CBlockUnit* pBlock : doc.m_lBlockLst) {
        vBlocks.push_back(pBlock);
        if (pBlock->m_pSubDoc) AppendBlocks(*pBlock->m_pSubDoc, vBlocks);
    }
}

}  // namespace

std::vector<CBlockUnit*> BlocksInSaveOrder(const CModelDoc& doc)
{
    std::vector<CBlockUnit*> vBlocks;
    AppendBlocks(doc, vBlocks);
    return vBlocks;
}

EditHistory::State EditHistory::Snapshot(const CModelDoc& doc)
{
    State state;
    // Ids only grow, so a fresh state never matches m_nSavedId unless an old id is given back, as
    // Record and Refresh do.
    state.nId = ++m_nLastId;
    std::ostringstream bytes;
    doc.Save(&bytes);
    state.sBytes = bytes.str();
    for (const CBlockUnit* pBlock : BlocksInSaveOrder(doc)) state.vSerials.push_back(pBlock->m_nSerial);
    return state;
}

void EditHistory::Reset(const CModelDoc& doc)
{
    m_vUndo.clear();
    m_vRedo.clear();
    m_current = Snapshot(doc);
    m_nSavedId = m_current.nId;
    m_bGoesOn = false;
}

void EditHistory::Record(const CModelDoc& doc, bool bGoesOn)
{
    // While a gesture goes on, the state before its first edit is already on m_vUndo, so later
    // edits of the gesture only replace m_current.
    if (!m_bGoesOn) m_vUndo.push_back(std::move(m_current));
    m_current = Snapshot(doc);
    m_bGoesOn = bGoesOn;
    if (bGoesOn) return;
    // A link begun and abandoned, a drag back to where it started.
    if (m_current.sBytes == m_vUndo.back().sBytes) {
        // Taking the old id back makes IsSaved true again: saved state id 3, a drag makes id 4 and
        // returns to the same bytes, so the current state is id 3 once more.
        m_current.nId = m_vUndo.back().nId;
        m_vUndo.pop_back();
        return;
    }
    // Only a real new step drops the redo steps; an edit that undid itself leaves them.
    m_vRedo.clear();
    DropOldestBeyondBounds();
}

// Only the undo steps count: a new edit has just dropped the redo ones.
void EditHistory::DropOldestBeyondBounds()
{
    std::size_t nBytes = 0;
    for (const State& state : m_vUndo) nBytes += state.sBytes.size();
    size_t nDrop = 0;
    // Drops from the front while more than one step remains and either bound is passed: 101 small
    // steps drop 1; a single 300 MiB step is kept.
    while (m_vUndo.size() - nDrop > 1 && (m_vUndo.size() - nDrop > kMaxSteps || nBytes > m_nMaxBytes))
        nBytes -= m_vUndo[nDrop++].sBytes.size();
    m_vUndo.erase(m_vUndo.begin(), m_vUndo.begin() + static_cast<std::ptrdiff_t>(nDrop));
}

void EditHistory::EndGesture(const CModelDoc& doc)
{
    if (m_bGoesOn) Record(doc, false);
}

void EditHistory::Refresh(const CModelDoc& doc)
{
    if (m_bGoesOn) return;
    // The id survives, so a state that was saved still counts as saved after a refresh.
    const uint64_t nId = m_current.nId;
    m_current = Snapshot(doc);
    m_current.nId = nId;
}

void EditHistory::MarkSaved(const CModelDoc& doc)
{
    // Snapshots first so the saved id belongs to bytes matching what was just written.
    Refresh(doc);
    m_nSavedId = m_current.nId;
}

std::unique_ptr<CModelDoc> EditHistory::Undo(const std::string& sFilePath, FileResult& refused)
{
    return Step(m_vUndo, m_vRedo, sFilePath, refused);
}

std::unique_ptr<CModelDoc> EditHistory::Redo(const std::string& sFilePath, FileResult& refused)
{
    return Step(m_vRedo, m_vUndo, sFilePath, refused);
}

std::unique_ptr<CModelDoc> EditHistory::Step(std::vector<State>& vFrom, std::vector<State>& vTo,
                                             const std::string& sFilePath, FileResult& refused)
{
    refused = {};
    // On an empty stack or a failed load both stacks and m_current stay as they were.
    if (vFrom.empty()) return nullptr;
    std::unique_ptr<CModelDoc> pDoc = Rebuild(vFrom.back(), sFilePath, refused);
    if (!pDoc) return nullptr;
    // The current state goes onto the opposite stack, so a following Redo or Undo can come back to
    // it.
    vTo.push_back(std::move(m_current));
    m_current = std::move(vFrom.back());
    vFrom.pop_back();
    // A step ends any gesture in progress.
    m_bGoesOn = false;
    return pDoc;
}

std::unique_ptr<CModelDoc> EditHistory::Rebuild(const State& state, const std::string& sFilePath,
                                                FileResult& refused)
{
    auto pDoc = std::make_unique<CModelDoc>();
    std::istringstream bytes(state.sBytes);
    refused = pDoc->Load(&bytes);
    if (!refused.Ok()) return nullptr;
    pDoc->SetFilePath(sFilePath);
    const std::vector<CBlockUnit*> vBlocks = BlocksInSaveOrder(*pDoc);
    // Serials are matched to blocks by position, so the load must give as many blocks as were
    // saved.
    FATAL_IF(vBlocks.size() != state.vSerials.size());
    for (size_t i = 0; i < vBlocks.size(); i++) vBlocks[i]->m_nSerial = state.vSerials[i];
    // Done after the serials are set, so preparing sees the blocks with their old serials.
    PrepareQuietly(*pDoc);
    return pDoc;
}
