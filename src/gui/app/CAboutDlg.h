// The About dialog (template 126).
#pragma once

#include "platform/CWnd.h"

class CAboutDlg : public CWnd {
public:
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
};
