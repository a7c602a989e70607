/*
 * Shows the kept target place in three edit fields and lets the key file be picked from an
 * open-file box. On OK it checks the address and port before taking all three fields into m_place.
 * Every way out calls EndDialog with 0, so the caller learns of acceptance only from m_bAccepted,
 * which only OnOk sets.
 */
#include "app/CTargetDlg.h"

#include <string>

#include "platform/afx.h"

LRESULT CTargetDlg::MsgProc(UINT nMessage, WPARAM wParam, LPARAM)
{
    switch (nMessage) {
    case WM_INITDIALOG: OnInitDialog(); break;
    case WM_COMMAND: OnCommand(wParam); break;
    // Closing the window ends the dialog the way Cancel does, and m_bAccepted stays false.
    case WM_CLOSE: EndDialog(m_hWnd, 0); break;
    default: break;
    }
    return 0;
}

void CTargetDlg::OnInitDialog()
{
    SetDlgItemText(m_hWnd, IDC_TARGET_ADDRESS, m_place.sAddress.c_str());
    SetDlgItemText(m_hWnd, IDC_TARGET_PORT, std::to_string(m_place.nPort).c_str());
    SetDlgItemText(m_hWnd, IDC_TARGET_KEY, m_place.sKeyFile.c_str());
}

void CTargetDlg::OnCommand(WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDOK: OnOk(); break;
    case IDCANCEL: EndDialog(m_hWnd, 0); break;
    case IDC_TARGET_BROWSE: OnBrowse(); break;
    default: break;
    }
}

void CTargetDlg::OnBrowse()
{
    std::string sPath;
    // The filter pairs each label with its pattern, each part ended by a NUL. When no path comes
    // back, the key field keeps its text.
    if (AskFilePath(false, m_hWnd, "密钥文件 (key)\0key\0所有文件 (*)\0*\0", nullptr,
                    OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, sPath))
        SetDlgItemText(m_hWnd, IDC_TARGET_KEY, sPath.c_str());
}

// Nothing is taken before every field passes, so Cancel after a refusal
// keeps the place as it was.
void CTargetDlg::OnOk()
{
    const std::string sAddress = GetDlgItemText(m_hWnd, IDC_TARGET_ADDRESS);
    if (const std::string sWhy = AddressProblem(sAddress); !sWhy.empty()) return Refuse(IDC_TARGET_ADDRESS, sWhy);
    const std::uint16_t nPort = PortOf(GetDlgItemText(m_hWnd, IDC_TARGET_PORT));
    // A result of 0 is refused with the range message, and the dialog stays open on the port
    // field.
    if (nPort == 0) return Refuse(IDC_TARGET_PORT, "端口须是 1 到 65535 之间的整数。");
    m_place = TargetPlace{sAddress, nPort, GetDlgItemText(m_hWnd, IDC_TARGET_KEY)};
    m_bAccepted = true;
    EndDialog(m_hWnd, 0);
}

void CTargetDlg::Refuse(int nId, const std::string& sWhy)
{
    MessageBox(m_hWnd, sWhy.c_str(), "目标配置", MB_ICONERROR);
    SetFocus(GetDlgItem(m_hWnd, nId));
}
