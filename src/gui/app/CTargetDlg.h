// The modal dialog of the target's address, port and key file (template
// 131). The key file is only named here: its bytes are read when connecting.
#pragma once

#include "platform/CWnd.h"
#include "app/TargetPlace.h"

class CTargetDlg : public CWnd {
public:
    enum : int {
        IDC_TARGET_ADDRESS = 40090,
        IDC_TARGET_PORT = 40091,
        IDC_TARGET_KEY = 40092,
        IDC_TARGET_BROWSE = 40093,
    };

    explicit CTargetDlg(const TargetPlace& place) : m_place(place) {}
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    // What the dialog shows at first and, once OK was pressed, what it took.
    TargetPlace m_place;
    bool m_bAccepted = false;

private:
    void OnInitDialog();
    void OnCommand(WPARAM wParam);
    void OnBrowse();
    void OnOk();
    // Says why the field is refused and leaves the dialog open on it.
    void Refuse(int nId, const std::string& sWhy);
};
