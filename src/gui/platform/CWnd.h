// Window base: one object per window, its messages through MsgProc.
#pragma once

#include <list>

#include "platform/WindowSystem.h"

class CWnd {
public:
    CWnd();
    virtual ~CWnd();

    // The handle reaches m_hWnd through _WndProc, on the creation message.
    HWND Create(const char* pName, UINT nStyle, int x, int y, int nWidth, int nHeight, HWND hParent, HMENU hMenu);
    virtual LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd;
};

// Live window objects in construction order.
extern std::list<CWnd*> g_lWndLst;
// The object constructed last that has no window yet.
extern CWnd* g_pWndNew;

// Procedure of the class "WINDOW" and of the program's dialogs.
LRESULT _WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
