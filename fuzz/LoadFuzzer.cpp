// Loads arbitrary bytes as a model file; what loads is compiled, connected
// and checked the way opening a file does, written as C when it passes the
// check, drawn, and shown in a view that the mouse moves, scrolls and paints
// over, all offscreen.
#include <QApplication>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "model/CModelDoc.h"
#include "model/CoreHooks.h"
#include "native/NetworkTranslator.h"
#include "platform/Bitmap.h"
#include "platform/DrawingStartup.h"
#include "platform/Graphics.h"
#include "platform/Modal.h"
#include "windows/CModelView.h"
#include "windows/Rendering.h"
#include "app/CMainFrame.h"
#include "app/CModelApp.h"

namespace {

void IgnoreMessage(const char*, unsigned, unsigned, const char*) {}
void IgnoreBlockMessage(const CBlockUnit&, unsigned, unsigned, const char*) {}
void IgnoreBox(const char*, const char*, unsigned) {}
void IgnoreClear() {}
void IgnoreBlock(CBlockUnit*) {}

CMainFrame* g_pFrame = nullptr;

void DrawOffscreen(CModelDoc& doc)
{
    Bitmap bitmap(64, 64);
    Graphics graphics(&bitmap);
    DrawDocument(doc, graphics);
}

void Mouse(HWND hWnd, UINT nMessage, WPARAM wParam, int x, int y)
{
    SendMessage(hWnd, nMessage, wParam, MAKELPARAM(x, y));
}

// The view takes the document and deletes it when it closes.
void ShowInView(CModelDoc* pDoc)
{
    auto* pView = new CModelView(g_pFrame, pDoc);
    g_pFrame->m_pRootView = pView;
    pView->Create("Root Document", g_pFrame->m_hMDIClient);
    QApplication::processEvents();
    HWND hWnd = pView->m_hWnd;
    Mouse(hWnd, WM_MOUSEMOVE, 0, 5, 5);
    Mouse(hWnd, WM_MOUSEMOVE, 0, 32767, 32767);
    Mouse(hWnd, WM_MOUSEMOVE, 0, -32768, -32768);
    Mouse(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(-120)), 5, 5);
    Mouse(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 5, 5);
    SendMessage(hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 65535), 0);
    SendMessage(hWnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 65535), 0);
    hWnd->grab();
    pView->OnDestroy(0, 0);
    QApplication::processEvents();
}

}  // namespace

// Font lookup keeps caches of its own that it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    new QApplication(*pArgc, *pArgv);
    DrawingStartup();
    Modal::Script();
    g_pFrame = new CMainFrame;
    g_pFrame->Create("Corvane R2005", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr);
    CLIENTCREATESTRUCT ccs{nullptr, 3};
    g_pFrame->m_hMDIClient = CreateWindowEx(0, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                            880, 660, g_pFrame->m_hWnd, reinterpret_cast<HMENU>(50000), nullptr, &ccs);
    theApp.m_pMainFrame = g_pFrame;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    g_hooks = CoreHooks{IgnoreMessage, IgnoreBlockMessage, IgnoreBox,   IgnoreClear,     IgnoreBlock,
                        IgnoreBlock,   IgnoreBlock,        IgnoreBlock, WaitServingSends};
    std::istringstream file(std::string(reinterpret_cast<const char*>(pData), nSize));
    auto* pDoc = new CModelDoc;
    if (!pDoc->Load(&file).Ok()) {
        delete pDoc;
        return 0;
    }
    const bool bCompiled = pDoc->Compile() != 0;
    pDoc->Update();
    if (pDoc->Check() != 0 && bCompiled) {
        std::string sSource, sWhy;
        NetworkTranslator().Translate(*pDoc, "fuzz", sSource, sWhy);
    }
    DrawOffscreen(*pDoc);
    ShowInView(pDoc);
    return 0;
}
