// The undo and redo history of a root document. Each state is kept as the
// bytes Save writes, which the file format reads back exactly, with the
// serials of its blocks in the order Save writes them, so that a rebuilt
// network's blocks carry the serials of the blocks they stand for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/FileResult.h"

class CBlockUnit;
class CModelDoc;

class EditHistory {
public:
    // The oldest steps go when one more would pass either bound; the last
    // edit can always be undone, however large its network.
    static constexpr std::size_t kMaxSteps = 100;
    static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

    explicit EditHistory(std::size_t nMaxBytes = kMaxBytes) : m_nMaxBytes(nMaxBytes) {}

    // Forgets every step: doc as it is now is both the current state and the
    // one on disk.
    void Reset(const CModelDoc& doc);
    // After an edit of doc: the state before it becomes a step to undo and
    // the steps to redo go. While bGoesOn, the gesture that made the edit
    // goes on, and its next edits join this step. An edit that ends with the
    // network as it was before its step makes no step.
    void Record(const CModelDoc& doc, bool bGoesOn);
    // Ends a gesture left without a further edit; nothing when none goes on.
    void EndGesture(const CModelDoc& doc);
    // doc changed in a way that is no edit (a click raised a block to the
    // top of the drawing order, a compile renamed blocks): an undo comes back
    // to it as it is now. Nothing while a gesture goes on.
    void Refresh(const CModelDoc& doc);
    // doc was just written to its file as it is now.
    void MarkSaved(const CModelDoc& doc);

    bool CanUndo() const { return !m_vUndo.empty(); }
    bool CanRedo() const { return !m_vRedo.empty(); }
    // Whether the current state is the one last loaded or saved.
    bool IsSaved() const { return m_current.nId == m_nSavedId; }

    // The network of the state before, or after, the current one, loaded,
    // compiled and connected, which becomes the current one; null, with the
    // history as it was, when there is none or it cannot be loaded (then
    // refused says why). sFilePath is the file of the network shown, in whose
    // folder scripts look for includes.
    std::unique_ptr<CModelDoc> Undo(const std::string& sFilePath, FileResult& refused);
    std::unique_ptr<CModelDoc> Redo(const std::string& sFilePath, FileResult& refused);

private:
    struct State {
        uint64_t nId = 0;
        std::string sBytes;
        std::vector<uint64_t> vSerials;
    };

    State Snapshot(const CModelDoc& doc);
    void DropOldestBeyondBounds();
    std::unique_ptr<CModelDoc> Step(std::vector<State>& vFrom, std::vector<State>& vTo, const std::string& sFilePath,
                                    FileResult& refused);
    static std::unique_ptr<CModelDoc> Rebuild(const State& state, const std::string& sFilePath, FileResult& refused);

    std::size_t m_nMaxBytes;
    std::vector<State> m_vUndo;
    std::vector<State> m_vRedo;
    State m_current;
    uint64_t m_nSavedId = 0;
    uint64_t m_nLastId = 0;
    bool m_bGoesOn = false;
};

// The blocks of doc and of the documents nested in it, in the order Save
// writes them: each subsystem's blocks right after it.
std::vector<CBlockUnit*> BlocksInSaveOrder(const CModelDoc& doc);
