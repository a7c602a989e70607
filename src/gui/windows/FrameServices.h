// What the windows need of the main frame they live in. The main frame
// implements it; the windows know nothing else of the application.
#pragma once

#include "platform/WindowTypes.h"

class CModelDoc;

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

protected:
    ~FrameServices() = default;
};

// The frame the windows of blocks open in, set by the application while its
// main frame exists; null when there is none.
void SetFrameServices(FrameServices* pFrame);
FrameServices* GetFrameServices();

// Every edit a user makes ends here: marks the network of pDoc changed and
// shows it in the frame, if there is one.
void MarkEdited(CModelDoc* pDoc);
