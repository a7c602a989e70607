/*
 * Registers the window class when built and unregisters it when destroyed. Run brackets the
 * message loop with OnInit and OnExit.
 */
#include "platform/CApp.h"

#include "platform/CWnd.h"

CApp::CApp()
{
    WNDCLASS wc;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = _WndProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hbrBackground = 5;  // the menu colour, as colour index plus one
    // CWnd::Create names this class, so it must be registered before any window is made.
    wc.lpszClassName = "WINDOW";
    RegisterClass(&wc);
}

CApp::~CApp()
{
    UnregisterClass("WINDOW", GetModuleHandle(nullptr));
}

int CApp::Run()
{
    OnInit();
    int nExitCode = RunMessageLoop();
    OnExit();
    return nExitCode;
}

void CApp::OnInit() {}

void CApp::OnExit() {}
