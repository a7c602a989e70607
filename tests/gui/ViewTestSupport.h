// A frame with an MDI client and a root view on a document, driven through
// the view's messages.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <atomic>
#include <string>
#include <vector>

#include "script/RunFlag.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"
#include "windows/CModelView.h"
#include "app/CMainFrame.h"
#include "WindowTestSupport.h"

// How often compile and start cleared the message list.
struct BlockWindowLog {
    int nClears = 0;
};
extern BlockWindowLog g_blockWindows;

// Records the commands it receives.
class TestFrame : public CMainFrame {
public:
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (nMessage == WM_COMMAND) m_vCommands.push_back(LOWORD(wParam));
        return CMainFrame::MsgProc(nMessage, wParam, lParam);
    }
    std::vector<unsigned> m_vCommands;
};

// Inside a death test, before an assertion is expected to end the child.
void PrepareAssertionChild();

class ViewTest : public WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A root view on pDoc, titled as the frame titles it.
    CModelView* OpenRoot(CModelDoc* pDoc);
    // A root view of 700 x 500 on a new, empty document.
    CModelView* OpenEmptyRoot();
    CModelView* View() const { return m_frame.m_pRootView; }
    CModelDoc* Doc() const { return View()->m_pDocument; }

    // Mouse messages at a client point of a view (the root view by default).
    void Mouse(UINT nMsg, int x, int y, WPARAM flags = 0, CModelView* pView = nullptr);
    void Move(int x, int y, WPARAM flags = 0, CModelView* pView = nullptr) { Mouse(WM_MOUSEMOVE, x, y, flags, pView); }
    void Press(int x, int y, WPARAM flags = MK_LBUTTON, CModelView* pView = nullptr)
    {
        Mouse(WM_LBUTTONDOWN, x, y, flags, pView);
    }
    void Release(int x, int y, CModelView* pView = nullptr) { Mouse(WM_LBUTTONUP, x, y, 0, pView); }
    void Click(int x, int y, CModelView* pView = nullptr)
    {
        Press(x, y, MK_LBUTTON, pView);
        Release(x, y, pView);
    }
    void Command(unsigned nId, CModelView* pView = nullptr);
    // The view's client area as it is painted now.
    QImage Grab(CModelView* pView = nullptr);

    // A block of the root document placed through the document, given a
    // width and height if they are not 0, and laid out again.
    CBlockUnit* AddBlock(unsigned nType, int x, int y, int width = 0, int height = 0);

    TestFrame m_frame;
    HWND m_hClient = nullptr;
};
