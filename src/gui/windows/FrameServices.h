// What the windows need of the main frame they live in. The main frame
// implements it; the windows know nothing else of the application.
#pragma once

#include <string>

#include "platform/WindowTypes.h"
#include "windows/MessagePlace.h"

class CModelDoc;
class CModelView;

class FrameServices {
public:
    // The frame's own window: the function keys of its children go there as
    // commands, and the message window is its child.
    virtual HWND FrameWindow() const = 0;
    // The MDI client the windows of blocks open in.
    virtual HWND DocumentArea() const = 0;
    // Lays out the bars, the document area and the message window again.
    virtual void OnSize() = 0;
    virtual void MessageWindowClosed() = 0;
    virtual void RootViewClosed() = 0;
    // Shows in the root window's caption whether its document has unsaved
    // changes.
    virtual void ShowModified() = 0;
    // Before the root document goes: asks whether to save its unsaved
    // changes, if it has any. False when the user goes back, or the save he
    // chose did not happen.
    virtual bool AskToSaveChanges() = 0;
    // Keeps the root document as it is after an edit, for undo. While
    // bGoesOn, the gesture that made the edit goes on and its next edits join
    // the same step.
    virtual void RecordEdit(bool bGoesOn) = 0;
    // A gesture was left without a further edit.
    virtual void EndGesture() = 0;
    // The root document changed in a way that is no edit; see NoteChangeWithoutEdit.
    virtual void ChangedWithoutEdit() = 0;
    // Says in the status bar why a run did not start.
    virtual void ShowNotStarted(const std::string& sWhy) = 0;
    // Says in the status bar what became of a command.
    virtual void ShowStatus(const std::string& sText) = 0;
    // Shows the caret's line and column of the active script editor in a part
    // of the status bar of its own; an empty text clears it.
    virtual void ShowEditorPlace(const std::string& sPlace) = 0;
    // The view of the root document, which message rows lead into; null
    // while there is none.
    virtual CModelView* RootView() const = 0;
    // A row of the message window, with where a double-click on it leads.
    virtual void AddMessage(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText,
                            const MessagePlace& place) = 0;

protected:
    ~FrameServices() = default;
};

// The frame the windows of blocks open in, set by the application while its
// main frame exists; null when there is none.
void SetFrameServices(FrameServices* pFrame);
FrameServices* GetFrameServices();

// Every edit a user makes ends here: marks the network of pDoc changed, makes
// it a step to undo and shows it in the frame, if there is one.
void MarkEdited(CModelDoc* pDoc);
// The same for an edit that begins a gesture, or goes on with one, which a
// later MarkEdited or EndGesture ends: a new block then sized, a pasted one
// then placed, a link drawn point by point. The gesture is one step to undo.
void MarkEditing(CModelDoc* pDoc);
// A gesture left without a further edit (a link abandoned): its step stays
// only if the network changed.
void EndGesture();
// A change of what Save writes that is no edit: a click raised a block to the
// top of the drawing order, a compile named function blocks after their
// modules. No step and no mark, but an undo comes back to it as it is now.
void NoteChangeWithoutEdit();
