// The modal dialog of a root document's simulation parameters (template 129).
#pragma once

#include "platform/CWnd.h"

class CModelDoc;

class CParameterDlg : public CWnd {
public:
    explicit CParameterDlg(CModelDoc* pDoc);
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    CModelDoc* m_pDoc;

private:
    void OnInitDialog();
    void OnCommand(WPARAM wParam);
    void OnClose();
    void SetText(int nId, const char* pFormat, double dValue);
    double ReadWhole(int nId, double dStored, double dUnit) const;
    void ReadValues();
};
