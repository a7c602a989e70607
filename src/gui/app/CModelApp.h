// The application: starts the drawing services and creates the main frame.
#pragma once

#include "platform/CApp.h"

class CMainFrame;

class CModelApp : public CApp {
public:
    void OnInit() override;
    void OnExit() override;

    CMainFrame* m_pMainFrame = nullptr;
};

extern CModelApp theApp;

// Points the core's messages, message boxes and message-list clearing at the
// main frame, and a block's windows at the frame's document area.
void InstallFrameHooks();

// Points the core's message boxes at the window system's.
void InstallCoreMessageBox();
