/*
 * Ends the About dialog on its close request or on OK, and opens the home page from its button.
 * Other commands have no effect, and every message returns 0.
 */
#include "app/CAboutDlg.h"

#include "windows/Commands.h"
#include "app/CMainFrame.h"

LRESULT CAboutDlg::MsgProc(UINT nMessage, WPARAM wParam, LPARAM)
{
    if (nMessage == WM_CLOSE) {
        EndDialog(m_hWnd, 0);
    } else if (nMessage == WM_COMMAND) {
        // Escape's cancel (2) does nothing here.
        if (LOWORD(wParam) == IDOK) EndDialog(m_hWnd, 0);
        if (LOWORD(wParam) == ID_HOME_PAGE) OpenHomePage(m_hWnd);
    }
    return 0;
}
