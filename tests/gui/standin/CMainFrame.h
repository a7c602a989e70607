// The main frame as the views see it, for the tests: its window, MDI client,
// root view and message list. The program's own frame replaces this header.
#pragma once

#include "CWnd.h"

class CModelView;

class CMainFrame : public CWnd {
public:
    void AddMessage(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText);
    void ClrMessage();

    HWND m_hMDIClient = nullptr;
    CModelView* m_pRootView = nullptr;
};
