/*
 * The canvas tests get a frame with an MDI client and a root view on a document. SetUp saves the
 * global hooks and frame services, installs the block-window hooks and a counter for message
 * clears, builds the frame and client, and points the frame services at this frame. TearDown
 * destroys the root view and the frame, then restores the saved services and hooks. The helpers
 * send mouse and command messages to a view, grab its painting, and add blocks through the
 * document.
 */
#include "ViewTestSupport.h"

#include "model/BlockLayout.h"
#include "windows/BlockWindows.h"
#include "app/CModelApp.h"

#include <unistd.h>

BlockWindowLog g_blockWindows;

namespace {

CoreHooks g_savedHooks;
FrameServices* g_pSavedFrame = nullptr;

void CountClear() { g_blockWindows.nClears++; }

bool g_bSkipLeakCheck = false;

}  // namespace

// Asked by the leak checker of sanitizer builds when the process ends.
extern "C" int __lsan_is_turned_off() { return g_bSkipLeakCheck ? 1 : 0; }

void PrepareAssertionChild()
{
    g_bSkipLeakCheck = true;  // the assertion exits with the whole fixture alive
    dup2(2, 1);               // its one-line report, where the death test reads
}

void ViewTest::SetUp()
{
    WindowTest::SetUp();
    // The hooks are saved before anything is installed, so TearDown can put back exactly what was
    // there.
    g_savedHooks = g_hooks;
    InstallBlockWindowHooks();
    g_hooks.ClearMessages = CountClear;
    InstallCoreMessageBox();
    // The log is reset for each test, so the clear count starts at 0.
    g_blockWindows = BlockWindowLog();
    m_frame.Create("Corvane R2005", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr);
    // In a Win32 CLIENTCREATESTRUCT this means no window menu, with MDI child ids starting at 3.
    CLIENTCREATESTRUCT ccs{nullptr, 3};
    m_hClient = CreateWindowEx(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 880, 660,
                               m_frame.m_hWnd, reinterpret_cast<HMENU>(50000), nullptr, &ccs);
    m_frame.m_hMDIClient = m_hClient;
    // Blocks open their editors, scopes and subsystem views in the frame's area.
    g_pSavedFrame = GetFrameServices();
    SetFrameServices(&m_frame);
}

void ViewTest::TearDown()
{
    g_bRun = false;
    if (m_frame.m_pRootView) m_frame.m_pRootView->OnDestroy(0, 0);
    g_clipboard.Clear();
    DestroyWindow(m_frame.m_hWnd);
    // Services and hooks are restored only after the frame window is destroyed, the reverse of the
    // order SetUp installed them in.
    SetFrameServices(g_pSavedFrame);
    g_hooks = g_savedHooks;
    WindowTest::TearDown();
}

CModelView* ViewTest::OpenRoot(CModelDoc* pDoc)
{
    auto* pView = new CModelView(&m_frame, pDoc);
    m_frame.m_pRootView = pView;
    pView->Create("Root Document", m_hClient);
    QApplication::processEvents();
    return pView;
}

CModelView* ViewTest::OpenEmptyRoot()
{
    auto* pDoc = new CModelDoc;
    pDoc->m_rcView = Rect{0, 0, 700, 500};
    return OpenRoot(pDoc);
}

void ViewTest::Mouse(UINT nMsg, int x, int y, WPARAM flags, CModelView* pView)
{
    SendMessage((pView ? pView : View())->m_hWnd, nMsg, flags, MAKELPARAM(x, y));
}

void ViewTest::Command(unsigned nId, CModelView* pView)
{
    SendMessage((pView ? pView : View())->m_hWnd, WM_COMMAND, MAKEWPARAM(nId, 0), 0);
}

QImage ViewTest::Grab(CModelView* pView)
{
    HWND hWnd = (pView ? pView : View())->m_hWnd;
    QApplication::processEvents();
    return hWnd->grab().toImage();
}

CBlockUnit* ViewTest::AddBlock(unsigned nType, int x, int y, int width, int height)
{
    Doc()->AddBlock(nType, x, y);
    CBlockUnit* pBlock = Doc()->m_pBlockCurr;
    // A width or height of 0 keeps the size AddBlock gave the block; the block is laid out again
    // after any resize.
    if (width) pBlock->m_rcBlock.width = width;
    if (height) pBlock->m_rcBlock.height = height;
    LayOutBlock(*pBlock);
    return pBlock;
}
