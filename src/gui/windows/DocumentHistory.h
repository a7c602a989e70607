// Undo and redo of the network shown in the root view. An undo rebuilds the
// whole network from a saved state; the windows of blocks that are in both
// stay open on the rebuilt blocks, the others close as a deleted block's do.
#pragma once

#include "model/EditHistory.h"

class CModelView;

class DocumentHistory {
public:
    // Starts with the root view's document as the state on disk.
    explicit DocumentHistory(CModelView* pRootView);

    void Record(bool bGoesOn);
    void EndGesture();
    void ChangedWithoutEdit();
    void MarkSaved();
    // Neither during a run.
    bool CanUndo() const;
    bool CanRedo() const;
    // False when nothing changed: none to undo or redo, a run or a drag going
    // on, or a state that could not be loaded.
    bool Undo();
    bool Redo();

private:
    bool Step(bool bUndo);
    void FollowSavedState();
    bool AnyViewDragging() const;
    void Show(CModelDoc* pDoc);

    CModelView* m_pRootView;
    EditHistory m_history;
};
