#include "app/CModelApp.h"

#include "app/CMainFrame.h"
#include "windows/BlockWindows.h"
#include "platform/DrawingStartup.h"
#include "model/CoreHooks.h"

CModelApp theApp;

namespace {

void FrameAddMessage(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText)
{
    if (theApp.m_pMainFrame) theApp.m_pMainFrame->AddMessage(pBlock, nLine, nColumn, pText);
}

void FrameClearMessages()
{
    if (theApp.m_pMainFrame) theApp.m_pMainFrame->ClrMessage();
}

}  // namespace

void InstallFrameHooks()
{
    InstallCoreMessageBox();
    g_hooks.AddMessage = FrameAddMessage;
    g_hooks.ClearMessages = FrameClearMessages;
    InstallBlockWindowHooks();
}

void CModelApp::OnInit()
{
    DrawingStartup();
    InstallFrameHooks();
    // Set before the window exists: opening a file at creation already
    // reports compiler messages to the frame.
    m_pMainFrame = new CMainFrame;
    m_pMainFrame->Create("Corvane R2005");
}

// The drawing services need no shutting down.
void CModelApp::OnExit() {}
