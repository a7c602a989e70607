// A window object that records what it receives, and the application object
// that registers the window class for a test.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <string>
#include <thread>
#include <vector>

#include "platform/CApp.h"
#include "platform/CWnd.h"
#include "platform/Modal.h"

struct Received {
    UINT nMsg;
    WPARAM wParam;
    LPARAM lParam;
};

class CRecorder : public CWnd {
public:
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        m_vReceived.push_back({nMessage, wParam, lParam});
        if (nMessage == WM_COMMAND) m_vCommandThreads.push_back(std::this_thread::get_id());
        if (nMessage == WM_DESTROY && m_bDeleteOnDestroy) {
            delete this;
            return 0;
        }
        return CWnd::MsgProc(nMessage, wParam, lParam);
    }

    std::vector<UINT> Messages() const
    {
        std::vector<UINT> v;
        for (const Received& r : m_vReceived) v.push_back(r.nMsg);
        return v;
    }

    const Received* Last(UINT nMsg) const
    {
        for (auto it = m_vReceived.rbegin(); it != m_vReceived.rend(); ++it)
            if (it->nMsg == nMsg) return &*it;
        return nullptr;
    }

    std::vector<Received> m_vReceived;
    std::vector<std::thread::id> m_vCommandThreads;
    bool m_bDeleteOnDestroy = false;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { Modal::Script(); }
    void TearDown() override
    {
        ReleaseModifierKeys();
        Modal::Reset();
        QApplication::processEvents();
    }

    // Tests press Ctrl and Shift with their keys and never let go; the user
    // does, and the next test must not start with them held.
    static void ReleaseModifierKeys()
    {
        CWnd wnd;
        HWND hWnd = wnd.Create("Keys", 0, 0, 0, 10, 10, nullptr, nullptr);
        // Not the Control key itself: its event reports Ctrl as changing.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
        QApplication::sendEvent(hWnd, &release);
        DestroyWindow(hWnd);
    }

    CApp m_app;  // registers "WINDOW"
};
