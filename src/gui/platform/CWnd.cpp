#include "platform/CWnd.h"

#include <algorithm>

std::list<CWnd*> g_lWndLst;
CWnd* g_pWndNew = nullptr;

CWnd::CWnd() : m_hWnd(nullptr)
{
    g_lWndLst.push_back(this);
    g_pWndNew = this;
}

CWnd::~CWnd()
{
    DestroyWindow(m_hWnd);
    // This object's own entry: looking up by handle would take the first of
    // several unbound objects and leave this one dangling in the list.
    auto it = std::find(g_lWndLst.begin(), g_lWndLst.end(), this);
    if (it != g_lWndLst.end()) g_lWndLst.erase(it);
    // An object that never got its window must not be bound to a later one.
    if (g_pWndNew == this) g_pWndNew = nullptr;
}

HWND CWnd::Create(const char* pName, UINT nStyle, int x, int y, int nWidth, int nHeight, HWND hParent, HMENU hMenu)
{
    return CreateWindowEx(0, "WINDOW", pName, nStyle, x, y, nWidth, nHeight, hParent, hMenu, GetModuleHandle(nullptr),
                          nullptr);
}

LRESULT CWnd::MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(m_hWnd, nMessage, wParam, lParam);
}

LRESULT _WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if ((nMessage == WM_CREATE || nMessage == WM_INITDIALOG) && g_pWndNew) {
        g_pWndNew->m_hWnd = hWnd;
        g_pWndNew = nullptr;
    }
    for (CWnd* pWnd : g_lWndLst)
        if (pWnd->m_hWnd == hWnd) return pWnd->MsgProc(nMessage, wParam, lParam);
    return DefWindowProc(hWnd, nMessage, wParam, lParam);
}
