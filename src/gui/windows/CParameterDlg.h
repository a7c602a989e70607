// The modal dialog of a root document's simulation parameters (template 129).
#pragma once

#include <cstdint>

#include "platform/CWnd.h"

class CModelDoc;

class CParameterDlg : public CWnd {
public:
    // Why a fixed-step run of zero length or step is refused, here and by F6.
    static constexpr const char* kZeroFixedTime = "Fixed time parameters must not be zero.";

    explicit CParameterDlg(CModelDoc* pDoc);
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    CModelDoc* m_pDoc;

private:
    // What the fields say, in the document's units.
    struct Values {
        int32_t nSimMode = 0;
        int32_t nCpuLoad = 0;
        int32_t nSleepTime = 0;
        double dSimLength = 0.0;
        double dStepTime = 0.0;
    };

    void OnInitDialog();
    void OnCommand(WPARAM wParam);
    void OnClose();
    void SetText(int nId, const char* pFormat, double dValue);
    double ReadWhole(int nId, double dStored, double dUnit) const;
    void OnOk();
    Values ReadValues() const;
    void Store(const Values& values);
};
