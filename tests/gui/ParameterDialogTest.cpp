// The simulation parameter dialog: what it shows, what OK stores, the refusal.
#include <gtest/gtest.h>

#include <QWidget>

#include "FrameFixture.h"
#include "windows/CParameterDlg.h"

namespace {

// Holds the dialog's controls as read: two combo box selections and the text of five edit fields.
struct Shown {
    int nMode, nLoad;
    std::string sCycle, sTime, sSleep, sLength, sStep;
};

// Reads each control by its ID, in the order of Shown's members; a swap here swaps the fields
// being compared.
Shown Read(HWND hDlg)
{
    return {ComboBox_GetCurSel(GetDlgItem(hDlg, 40037)), ComboBox_GetCurSel(GetDlgItem(hDlg, 40036)),
            GetDlgItemText(hDlg, 40041), GetDlgItemText(hDlg, 40040), GetDlgItemText(hDlg, 40038),
            GetDlgItemText(hDlg, 40042), GetDlgItemText(hDlg, 40039)};
}

class ParameterTest : public WindowTest {
protected:
    // Runs the dialog on m_doc; fnAct plays the user. True when the dialog
    // ended (a dialog still open after fnAct yields IDCANCEL).
    bool Run(std::function<void(HWND)> fnAct)
    {
        // Queues fnAct to play the next dialog. The object is not passed to DialogBoxParam, which
        // gets 0, and it is deleted once the modal loop returns.
        Modal::Push({0, "", fnAct});
        CParameterDlg* pDlg = new CParameterDlg(&m_doc);
        long nResult = DialogBoxParam(nullptr, 129, nullptr, _WndProc, 0);
        delete pDlg;
        return nResult == 0;
    }

    // Collects, in order, the text of every message box in the modal log; other kinds of modal are
    // skipped.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> v;
        for (const Modal::Shown& s : Modal::Log())
            if (s.nKind == Modal::Kind::MessageBox) v.push_back(s.sText);
        return v;
    }

    CModelDoc m_doc;
};

TEST_F(ParameterTest, FreshDocumentShowsItsDefaultsInDialogUnits)
{
    // The cycle time shows in milliseconds with six decimals, so 0.0012345 s reads "1.234500"; the
    // simulation time stays in seconds and reads "2.500000".
    m_doc.m_dCycleTime = 0.0012345;
    m_doc.m_dSimTime = 2.5;
    Shown shown;
    Run([&](HWND hDlg) {
        shown = Read(hDlg);
        SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(shown.nMode, 0);
    EXPECT_EQ(shown.nLoad, 1);
    EXPECT_EQ(shown.sCycle, "1.234500");
    EXPECT_EQ(shown.sTime, "2.500000");
    EXPECT_EQ(shown.sSleep, "0");
    // The defaults: length 10 s and step "1", which is the 0.001 s default step in milliseconds.
    EXPECT_EQ(shown.sLength, "10");
    EXPECT_EQ(shown.sStep, "1");
}

// A refused OK keeps the dialog open on the refused field and stores nothing,
// so the Cancel that follows leaves the document as it was.
TEST_F(ParameterTest, OkStoresWhatItReadsAndRefusesZeroFixedTimeParameters)
{
    struct Case {
        const char* pName;
        int nMode;
        const char* pLength;
        const char* pStep;
        // The control ID expected to hold the focus after the refusal.
        int nRefusedField;  // 0: accepted
        double dLength, dStep;
    } cases[] = {
        {"fixed step with zero length", 1, "0", "5", 40042, 0.0, 0.005},
        {"fixed step with zero step", 1, "10", "0", 40039, 10.0, 0.0},
        {"fixed step with empty step", 1, "10", "", 40039, 10.0, 0.0},
        {"fixed step with both zero", 1, "0", "0", 40042, 0.0, 0.0},
        {"real time with zero step", 0, "10", "0", 0, 10.0, 0.0},
        {"step of 20 ms", 1, "30", "20", 0, 30.0, 0.02},
    };
    for (const Case& c : cases) {
        // The log is emptied per case so that Boxes sees only this case's message boxes.
        Modal::Reset();
        Modal::Script();
        CModelDoc fresh;
        // Every edited field starts from a fresh document's defaults and the document is marked
        // unmodified, so each case is independent of the one before.
        m_doc.m_nSimMode = fresh.m_nSimMode.Get();
        m_doc.m_nCpuLoad = fresh.m_nCpuLoad.Get();
        m_doc.m_nSleepTime = fresh.m_nSleepTime.Get();
        m_doc.m_dSimLength = fresh.m_dSimLength.Get();
        m_doc.m_dStepTime = fresh.m_dStepTime.Get();
        m_doc.MarkUnmodified();
        HWND hFocus = nullptr, hRefusedField = nullptr;
        bool bEnded = Run([&](HWND hDlg) {
            ComboBox_SetCurSel(GetDlgItem(hDlg, 40037), c.nMode);
            ComboBox_SetCurSel(GetDlgItem(hDlg, 40036), 3);
            SetDlgItemText(hDlg, 40038, "7");
            SetDlgItemText(hDlg, 40042, c.pLength);
            SetDlgItemText(hDlg, 40039, c.pStep);
            SendMessage(hDlg, WM_COMMAND, IDOK, 0);
            // Read right after IDOK returns; on a refusal the dialog is still open at that point.
            hFocus = hDlg->focusWidget();  // the dialog's own: it need not be the active window
            if (c.nRefusedField) hRefusedField = GetDlgItem(hDlg, c.nRefusedField);
        });
        const bool bRefused = c.nRefusedField != 0;
        std::vector<std::string> vExpected;
        if (bRefused) vExpected.push_back("Fixed time parameters must not be zero.");
        EXPECT_EQ(Boxes(), vExpected) << c.pName;
        EXPECT_EQ(bEnded, !bRefused) << c.pName;
        if (bRefused) {
            EXPECT_EQ(Modal::Log().back().sCaption, "Error") << c.pName;
            // Masking with 0xF0 keeps only the icon bits of the message box style.
            EXPECT_EQ(Modal::Log().back().nType & 0xF0, unsigned(MB_ICONERROR)) << c.pName;
            EXPECT_EQ(hFocus, hRefusedField) << c.pName;
            EXPECT_EQ(m_doc.m_nSimMode, fresh.m_nSimMode) << c.pName;
            EXPECT_EQ(m_doc.m_nCpuLoad, fresh.m_nCpuLoad) << c.pName;
            EXPECT_EQ(m_doc.m_nSleepTime, fresh.m_nSleepTime) << c.pName;
            EXPECT_EQ(m_doc.m_dSimLength, fresh.m_dSimLength) << c.pName;
            EXPECT_EQ(m_doc.m_dStepTime, fresh.m_dStepTime) << c.pName;
            // A refusal stores nothing, so the cleared modified flag must stay cleared.
            EXPECT_FALSE(m_doc.IsModified()) << c.pName;
            continue;
        }
        EXPECT_EQ(m_doc.m_nSimMode, c.nMode) << c.pName;
        EXPECT_EQ(m_doc.m_nCpuLoad, 3) << c.pName;
        EXPECT_EQ(m_doc.m_nSleepTime, 7) << c.pName;
        EXPECT_DOUBLE_EQ(m_doc.m_dSimLength, c.dLength) << c.pName;
        EXPECT_DOUBLE_EQ(m_doc.m_dStepTime, c.dStep) << c.pName;
        EXPECT_TRUE(m_doc.IsModified()) << c.pName;
    }
}

// The fields take whole milliseconds and seconds. A stored value they cannot
// show survives an OK that leaves its field as shown; a field the user types
// into takes what he typed.
TEST_F(ParameterTest, StoredValuesTheFieldsRoundSurviveAnUntouchedOk)
{
    struct Case {
        const char* pName;
        double dStep, dLength;
        const char* pTypedStep;  // null: left as shown
        const char* pShownStep;
        const char* pShownLength;
        double dStoredStep, dStoredLength;
        bool bEdited;  // the untouched cases come first: the flag is cleared only by a save
    } cases[] = {
        {"1.5 ms and 2.5 s untouched", 0.0015, 2.5, nullptr, "2", "2", 0.0015, 2.5, false},
        {"0.4 ms untouched", 0.0004, 10.0, nullptr, "0", "10", 0.0004, 10.0, false},
        {"1.5 ms typed over with 3", 0.0015, 2.5, "3", "2", "2", 0.003, 2.5, true},
        {"1.5 ms typed over with its own rounding", 0.0015, 2.5, "02", "2", "2", 0.002, 2.5, true},
    };
    for (const Case& c : cases) {
        Modal::Reset();
        Modal::Script();
        m_doc.m_nSimMode = 1;
        m_doc.m_dStepTime = c.dStep;
        m_doc.m_dSimLength = c.dLength;
        Shown shown;
        bool bEnded = Run([&](HWND hDlg) {
            shown = Read(hDlg);
            if (c.pTypedStep) SetDlgItemText(hDlg, 40039, c.pTypedStep);
            SendMessage(hDlg, WM_COMMAND, IDOK, 0);
        });
        EXPECT_TRUE(bEnded) << c.pName;
        EXPECT_TRUE(Boxes().empty()) << c.pName;
        EXPECT_EQ(shown.sStep, c.pShownStep) << c.pName;
        EXPECT_EQ(shown.sLength, c.pShownLength) << c.pName;
        // An exact comparison: the untouched value must come back bit for bit, not merely close.
        EXPECT_EQ(m_doc.m_dStepTime, c.dStoredStep) << c.pName;
        EXPECT_EQ(m_doc.m_dSimLength, c.dStoredLength) << c.pName;
        EXPECT_EQ(m_doc.IsModified(), c.bEdited) << c.pName;
    }
}

TEST_F(ParameterTest, CancelLeavesTheDocumentUnchanged)
{
    Run([&](HWND hDlg) {
        ComboBox_SetCurSel(GetDlgItem(hDlg, 40037), 1);
        SetDlgItemText(hDlg, 40042, "99");
        SetDlgItemText(hDlg, 40039, "50");
        // Closing the dialog ends it without OK, so the fresh defaults remain.
        SendMessage(hDlg, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(m_doc.m_nSimMode, 0);
    EXPECT_DOUBLE_EQ(m_doc.m_dSimLength, 10.0);
    EXPECT_DOUBLE_EQ(m_doc.m_dStepTime, 0.001);
}

TEST_F(ParameterTest, FrameOpensItForTheRootDocument)
{
    CMainFrame* pFrame = nullptr;
    {
        InstallFrameHooks();
        theApp.m_pMainFrame = pFrame = new CMainFrame;
        pFrame->Create("Corvane R2005");
    }
    // The script is queued only after this first command, so it plays the dialog the second
    // command opens.
    SendMessage(pFrame->m_hWnd, WM_COMMAND, 40020, 0);
    Modal::Push({0, "", [](HWND hDlg) {
                     SetDlgItemText(hDlg, 40039, "20");
                     SendMessage(hDlg, WM_COMMAND, IDOK, 0);
                 }});
    SendMessage(pFrame->m_hWnd, WM_COMMAND, 40035, 0);
    // "20" typed as the step reaches the root view's document as 0.02 s.
    EXPECT_DOUBLE_EQ(pFrame->m_pRootView->m_pDocument->m_dStepTime, 0.02);
    // The window is destroyed before the frame object is deleted, and the application pointer is
    // cleared before the hooks are reset.
    DestroyWindow(pFrame->m_hWnd);
    delete pFrame;
    theApp.m_pMainFrame = nullptr;
    ResetCoreHooks();
}

}  // namespace
