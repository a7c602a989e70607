#include "app/CModelApp.h"

#include "model/BlockPath.h"
#include "model/CBlockUnit.h"
#include "model/CoreHooks.h"
#include "platform/Dialogs.h"
#include "platform/DrawingStartup.h"
#include "windows/BlockWindows.h"
#include "app/CMainFrame.h"
#include "app/resources/ResourceTables.h"

CModelApp theApp;

// The core's icon codes are the window system's.
static_assert(unsigned(MB_ICON_ERROR) == MB_ICONERROR && unsigned(MB_ICON_WARNING) == MB_ICONWARNING &&
              unsigned(MB_ICON_INFORMATION) == MB_ICONINFORMATION);

namespace {

void CoreMessageBox(const char* pText, const char* pCaption, unsigned nIcon)
{
    MessageBox(nullptr, pText, pCaption, MB_OK | nIcon);
}

void FrameAddMessage(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText)
{
    if (theApp.m_pMainFrame) theApp.m_pMainFrame->AddMessage(pBlock, nLine, nColumn, pText);
}

// The row keeps the block's path, which finds it again when double-clicked.
void FrameAddBlockMessage(const CBlockUnit& block, unsigned nLine, unsigned nColumn, const char* pText)
{
    if (!theApp.m_pMainFrame) return;
    MessagePlace place{MessagePlace::Kind::kBlock, BlockPath(block)};
    theApp.m_pMainFrame->AddMessage(block.m_sName.c_str(), nLine, nColumn, pText, place);
}

void FrameClearMessages()
{
    if (theApp.m_pMainFrame) theApp.m_pMainFrame->ClrMessage();
}

}  // namespace

void InstallCoreMessageBox()
{
    g_hooks.MessageBox = CoreMessageBox;
}

void InstallFrameHooks()
{
    InstallCoreMessageBox();
    g_hooks.AddMessage = FrameAddMessage;
    g_hooks.AddBlockMessage = FrameAddBlockMessage;
    g_hooks.ClearMessages = FrameClearMessages;
    InstallBlockWindowHooks();
}

void CModelApp::OnInit()
{
    DrawingStartup();
    RegisterResources();
    InstallFrameHooks();
    // Set before the window exists: opening a file at creation already
    // reports compiler messages to the frame.
    m_pMainFrame = new CMainFrame;
    SetFrameServices(m_pMainFrame);
    m_pMainFrame->Create("Corvane R2005");
}

// The drawing services need no shutting down.
void CModelApp::OnExit() {}
