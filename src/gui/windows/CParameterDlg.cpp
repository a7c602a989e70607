#include "windows/CParameterDlg.h"

#include <cstdio>
#include <string>

#include "model/CModelDoc.h"
#include "model/CoreHooks.h"
#include "windows/FrameServices.h"

namespace {

enum : int {
    IDC_CPU_LOAD = 40036,
    IDC_SIM_MODE = 40037,
    IDC_SLEEP = 40038,
    IDC_STEP = 40039,
    IDC_SIM_TIME = 40040,
    IDC_CYCLE_TIME = 40041,
    IDC_LENGTH = 40042,
};

const char* const kModes[] = {"Realtime Simulation", "Fixed-Time Simulation"};
const char* const kLoads[] = {"100 %", "75 %", "50 %", "25 %"};

}  // namespace

CParameterDlg::CParameterDlg(CModelDoc* pDoc) : m_pDoc(pDoc)
{
    FATAL_IF(pDoc == NULL);
}

LRESULT CParameterDlg::MsgProc(UINT nMessage, WPARAM wParam, LPARAM)
{
    switch (nMessage) {
    case WM_INITDIALOG: OnInitDialog(); break;
    case WM_COMMAND: OnCommand(wParam); break;
    case WM_CLOSE: OnClose(); break;
    default: break;
    }
    return 0;
}

void CParameterDlg::OnInitDialog()
{
    HWND hMode = GetDlgItem(m_hWnd, IDC_SIM_MODE);
    for (const char* pText : kModes) ComboBox_AddString(hMode, pText);
    ComboBox_SetCurSel(hMode, m_pDoc->m_nSimMode);
    HWND hLoad = GetDlgItem(m_hWnd, IDC_CPU_LOAD);
    for (const char* pText : kLoads) ComboBox_AddString(hLoad, pText);
    ComboBox_SetCurSel(hLoad, m_pDoc->m_nCpuLoad);
    // Cycle time and step in milliseconds, run time and length in seconds.
    SetText(IDC_CYCLE_TIME, "%f", m_pDoc->m_dCycleTime * 1000);
    SetText(IDC_SIM_TIME, "%f", m_pDoc->m_dSimTime);
    SetDlgItemText(m_hWnd, IDC_SLEEP, std::to_string(m_pDoc->m_nSleepTime.Get()).c_str());
    SetText(IDC_LENGTH, "%.0f", m_pDoc->m_dSimLength);
    SetText(IDC_STEP, "%.0f", m_pDoc->m_dStepTime * 1000);
}

namespace {

std::string Format(const char* pFormat, double dValue)
{
    char szText[64];
    std::snprintf(szText, sizeof szText, pFormat, dValue);
    return szText;
}

}  // namespace

void CParameterDlg::SetText(int nId, const char* pFormat, double dValue)
{
    SetDlgItemText(m_hWnd, nId, Format(pFormat, dValue).c_str());
}

// The field holds whole units of dUnit per second. One still showing the
// stored value as it was shown keeps the stored value, so OK on an untouched
// dialog does not round a 1.5 ms step to 2 ms or a 0.4 ms step to none.
double CParameterDlg::ReadWhole(int nId, double dStored, double dUnit) const
{
    if (GetDlgItemText(m_hWnd, nId) == Format("%.0f", dStored * dUnit)) return dStored;
    return GetDlgItemInt(m_hWnd, nId, nullptr, FALSE) / dUnit;
}

void CParameterDlg::OnCommand(WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDOK: OnOk(); break;
    case IDCANCEL: OnClose(); break;
    default: break;
    }
}

// Nothing reaches the document before the values pass: a refused OK keeps the
// dialog open on the refused field, and Cancel after it changes nothing.
void CParameterDlg::OnOk()
{
    const Values values = ReadValues();
    if (!CModelDoc::ScheduleCanRun(values.nSimMode, values.dSimLength, values.dStepTime)) {
        MessageBox(m_hWnd, kZeroFixedTime, "Error", MB_ICONERROR);
        SetFocus(GetDlgItem(m_hWnd, values.dSimLength == 0.0 ? IDC_LENGTH : IDC_STEP));
        return;
    }
    Store(values);
    OnClose();
}

CParameterDlg::Values CParameterDlg::ReadValues() const
{
    Values values;
    values.nSimMode = ComboBox_GetCurSel(GetDlgItem(m_hWnd, IDC_SIM_MODE));
    values.nCpuLoad = ComboBox_GetCurSel(GetDlgItem(m_hWnd, IDC_CPU_LOAD));
    values.nSleepTime = static_cast<int32_t>(GetDlgItemInt(m_hWnd, IDC_SLEEP, nullptr, FALSE));
    values.dSimLength = ReadWhole(IDC_LENGTH, m_pDoc->m_dSimLength, 1.0);
    values.dStepTime = ReadWhole(IDC_STEP, m_pDoc->m_dStepTime, 1000.0);
    return values;
}

namespace {

template <typename T>
bool Assign(Relaxed<T>& value, T newValue)
{
    if (value == newValue) return false;
    value = newValue;
    return true;
}

}  // namespace

void CParameterDlg::Store(const Values& values)
{
    bool bChanged = Assign(m_pDoc->m_nSimMode, values.nSimMode);
    bChanged |= Assign(m_pDoc->m_nCpuLoad, values.nCpuLoad);
    bChanged |= Assign(m_pDoc->m_nSleepTime, values.nSleepTime);
    bChanged |= Assign(m_pDoc->m_dSimLength, values.dSimLength);
    bChanged |= Assign(m_pDoc->m_dStepTime, values.dStepTime);
    if (bChanged) MarkEdited(m_pDoc);
}

void CParameterDlg::OnClose()
{
    EndDialog(m_hWnd, 0);
}
