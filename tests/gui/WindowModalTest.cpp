// Modal interactions answered through the seam, and sends from a worker thread.
#include <gtest/gtest.h>

#include <cstring>

#include "model/CoreHooks.h"
#include "WindowTestSupport.h"
#include "app/CModelApp.h"
#include "app/resources/ResourceTables.h"

namespace {

// Fixture for the modal seam tests. Each test queues answers with Modal::Push and then reads
// Modal::Log. The size checks assume that WindowTest starts every test with an empty log and an
// empty queue.
class ModalTest : public WindowTest {
protected:
    // Creates a visible top-level recorder to own the popup, so the chosen command lands in its
    // list of received messages.
    HWND MakeOwner(CRecorder& wnd)
    {
        return wnd.Create("Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr);
    }
};

TEST_F(ModalTest, PopupMenuChoiceArrivesAsCommandAtTheOwner)
{
    CRecorder owner;
    HWND hOwner = MakeOwner(owner);
    HMENU hMenu = LoadMenu(nullptr, IDR_CANVAS_MENU);
    // The queued answer picks command 40026, as if the user chose that item. TrackPopupMenu then
    // returns TRUE and posts the command to hOwner as WM_COMMAND.
    Modal::Push({40026, "", {}});
    EXPECT_TRUE(TrackPopupMenu(GetSubMenu(hMenu, 1), TPM_LEFTALIGN | TPM_TOPALIGN, 50, 60, 0, hOwner, nullptr));
    const Received* pCommand = owner.Last(WM_COMMAND);
    ASSERT_NE(pCommand, nullptr);
    EXPECT_EQ(LOWORD(pCommand->wParam), 40026u);
    ASSERT_EQ(Modal::Log().size(), 1u);
    const Modal::Shown& shown = Modal::Log()[0];
    EXPECT_EQ(shown.nKind, Modal::Kind::PopupMenu);
    // The log keeps the popup's item texts in menu order, with "-" standing for the separator.
    std::vector<std::string> vExpected = {"编辑器(&E)", "示波器(&S)", "-", "剪切(&T)", "复制(&C)", "删除(&D)"};
    EXPECT_EQ(shown.vItems, vExpected);

    // Dismissing the menu sends nothing.
    owner.m_vReceived.clear();
    // An answer of 0 stands for dismissing the menu: TrackPopupMenu returns FALSE and the owner
    // gets no WM_COMMAND.
    Modal::Push({0, "", {}});
    EXPECT_FALSE(TrackPopupMenu(GetSubMenu(hMenu, 1), 0, 0, 0, 0, hOwner, nullptr));
    EXPECT_EQ(owner.Last(WM_COMMAND), nullptr);
    DestroyMenu(hMenu);
}

TEST_F(ModalTest, MessageBoxReturnsTheScriptedAnswerAndLogsWhatItShowed)
{
    // The queued IDCANCEL is consumed, so Unanswered stays 0. Without it, the default for
    // MB_OKCANCEL would also give IDCANCEL, and only the Unanswered count tells the two apart.
    Modal::Push({IDCANCEL, "", {}});
    EXPECT_EQ(MessageBox(nullptr, "Discard current document ?", "New", MB_OKCANCEL), IDCANCEL);
    ASSERT_EQ(Modal::Log().size(), 1u);
    EXPECT_EQ(Modal::Log()[0].nKind, Modal::Kind::MessageBox);
    EXPECT_EQ(Modal::Log()[0].sText, "Discard current document ?");
    EXPECT_EQ(Modal::Log()[0].sCaption, "New");
    EXPECT_EQ(Modal::Log()[0].nType, static_cast<unsigned>(MB_OKCANCEL));
    EXPECT_EQ(Modal::Unanswered(), 0);
}

TEST_F(ModalTest, UnansweredInteractionsGetTheCancellingDefault)
{
    // With nothing queued, each box takes the answer that cancels or declines: IDOK when OK is the
    // only button, IDCANCEL for OK/Cancel and IDNO for Yes/No. Icon flags do not change the
    // choice.
    struct Case {
        const char* pName;
        UINT nType;
        int nExpected;
    } cases[] = {{"OK only", MB_OK | MB_ICONERROR, IDOK},
                 {"OK and Cancel", MB_OKCANCEL, IDCANCEL},
                 {"Yes and No", MB_YESNO | MB_ICONQUESTION, IDNO}};
    for (const Case& c : cases) EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.nType), c.nExpected) << c.pName;
    EXPECT_EQ(Modal::Unanswered(), 3);
}

TEST_F(ModalTest, CoreMessageBoxesPassTheSeamWithTheErrorIcon)
{
    // Routes the core's g_hooks.MessageBox through the seam. The hooks are reset before any
    // ASSERT, so an early return cannot leave them installed for later tests.
    InstallCoreMessageBox();
    g_hooks.MessageBox("Wrong file format", "Error", MB_ICON_ERROR);
    ResetCoreHooks();
    ASSERT_EQ(Modal::Log().size(), 1u);
    EXPECT_EQ(Modal::Log()[0].sText, "Wrong file format");
    EXPECT_EQ(Modal::Log()[0].sCaption, "Error");
    // The core's MB_ICON_ERROR must arrive as the platform's MB_ICONERROR. The 0xF0 mask keeps
    // only the icon bits of the type.
    EXPECT_EQ(Modal::Log()[0].nType & 0xF0, static_cast<unsigned>(MB_ICONERROR));
}

TEST_F(ModalTest, FileDialogsAddTheDefaultExtensionOrReportCancel)
{
    // A save answer without an extension gains lpstrDefExt, while the open answer already has it.
    // "/tmp/" plus 300 letters is 305 characters, more than the 260-byte buffer, so the dialog
    // reports failure and leaves szFile empty.
    struct Case {
        const char* pName;
        bool bSave;
        std::string sAnswer;
        BOOL bExpected;
        std::string sExpected;
    } cases[] = {
        {"open with extension", false, "/tmp/net.crv", TRUE, "/tmp/net.crv"},
        {"save without extension", true, "/tmp/net", TRUE, "/tmp/net.crv"},
        {"cancel", false, "", FALSE, ""},
        {"path longer than the buffer", true, "/tmp/" + std::string(300, 'a'), FALSE, ""},
    };
    for (const Case& c : cases) {
        // Reset clears the log and queue left by the previous case, which the check for exactly
        // one log entry needs. Script then comes before the answer is pushed.
        Modal::Reset();
        Modal::Script();
        Modal::Push({0, c.sAnswer, {}});
        char szFile[260] = "";
        OPENFILENAME ofn;
        ofn.lpstrFilter = "Network File(*.crv)\0*.crv\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = szFile;
        // nMaxFile is the whole 260 bytes, the terminating NUL included.
        ofn.nMaxFile = sizeof szFile;
        ofn.lpstrDefExt = ".crv";
        ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        BOOL bOk = c.bSave ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
        EXPECT_EQ(bOk, c.bExpected) << c.pName;
        EXPECT_EQ(std::string(szFile), c.sExpected) << c.pName;
        ASSERT_EQ(Modal::Log().size(), 1u) << c.pName;
        EXPECT_EQ(Modal::Log()[0].nKind, c.bSave ? Modal::Kind::SaveFile : Modal::Kind::OpenFile) << c.pName;
        // The log shows the filter's name text, not the NUL-separated pattern that follows it.
        EXPECT_EQ(Modal::Log()[0].sText, "Network File(*.crv)") << c.pName;
    }
}

// A name without an extension takes the chosen filter's; a filter of many
// patterns leaves the default one.
TEST_F(ModalTest, SaveDialogsProposeTheBuffersFileAndAddTheChosenFiltersExtension)
{
    // Traced with "/tmp/picture": index 1 gives .svg and index 2 gives .pdf. Index 3 is *.*, so
    // the default .svg applies. "/tmp/picture.png" keeps .png although the PDF filter is chosen.
    struct Case {
        const char* pName;
        unsigned nFilter;  // counted from 1
        std::string sAnswer;
        std::string sExpected;
    } cases[] = {
        {"first filter", 1, "/tmp/picture", "/tmp/picture.svg"},
        {"second filter", 2, "/tmp/picture", "/tmp/picture.pdf"},
        {"filter of every file", 3, "/tmp/picture", "/tmp/picture.svg"},
        {"extension given", 2, "/tmp/picture.png", "/tmp/picture.png"},
    };
    for (const Case& c : cases) {
        Modal::Reset();
        Modal::Script();
        Modal::Push({0, c.sAnswer, {}});
        // The buffer's starting text is what the dialog proposes, and sProposed must log it
        // whatever the answer is.
        char szFile[260] = "/tmp/proposed.svg";
        OPENFILENAME ofn;
        ofn.lpstrFilter = "SVG\0*.svg\0PDF\0*.pdf\0All\0*.*\0";
        ofn.nFilterIndex = c.nFilter;
        ofn.lpstrFile = szFile;
        ofn.nMaxFile = sizeof szFile;
        ofn.lpstrDefExt = ".svg";
        EXPECT_TRUE(GetSaveFileName(&ofn)) << c.pName;
        EXPECT_EQ(std::string(szFile), c.sExpected) << c.pName;
        ASSERT_EQ(Modal::Log().size(), 1u) << c.pName;
        EXPECT_EQ(Modal::Log()[0].sProposed, "/tmp/proposed.svg") << c.pName;
    }
}

TEST_F(ModalTest, FileDialogFiltersShowEachNameWithItsPatternOnce)
{
    // Each name is shown with its pattern in parentheses unless the name already holds that same
    // "(pattern)", and pairs are joined by ";;". "Scripts(*.s)" still gains " (*.txt)" because its
    // parenthesis names another pattern.
    struct Case {
        const char* pFilter;  // NUL-separated pairs as the program passes them
        const char* pShown;
    } cases[] = {
        {"Network File(*.crv)\0*.crv\0", "Network File(*.crv)"},
        {"Text\0*.txt\0All (*.*)\0*.*\0", "Text (*.txt);;All (*.*)"},
        {"Scripts(*.s)\0*.txt\0", "Scripts(*.s) (*.txt)"},
    };
    for (const Case& c : cases) {
        Modal::Reset();
        Modal::Script();
        // The empty answer cancels. Only the logged filter text matters here, so the return value
        // is ignored.
        Modal::Push({0, "", {}});
        char szFile[260] = "";
        OPENFILENAME ofn;
        ofn.lpstrFilter = c.pFilter;
        ofn.lpstrFile = szFile;
        ofn.nMaxFile = sizeof szFile;
        GetOpenFileName(&ofn);
        ASSERT_EQ(Modal::Log().size(), 1u) << c.pShown;
        EXPECT_EQ(Modal::Log()[0].sText, c.pShown);
    }
}

// A dialog object in the manner of the program's dialogs: reads an edit on OK.
class CTestDialog : public CWnd {
public:
    // On WM_INITDIALOG it writes "5" into edit 40038. On IDOK it reads the edit back as an
    // unsigned number and ends the dialog with result 7. Every message returns 0.
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM) override
    {
        if (nMessage == WM_INITDIALOG) {
            m_bInit = true;
            SetDlgItemText(m_hWnd, 40038, "5");
        }
        if (nMessage == WM_COMMAND && LOWORD(wParam) == IDOK) {
            m_nRead = GetDlgItemInt(m_hWnd, 40038, nullptr, FALSE);
            EndDialog(m_hWnd, 7);
        }
        return 0;
    }
    bool m_bInit = false;
    unsigned m_nRead = 0;
};

TEST_F(ModalTest, ModalDialogBindsOnInitAndEndsWithItsResult)
{
    CTestDialog dialog;
    Modal::Answer answer;
    std::string sSeen;
    // Runs while the dialog is up. Seeing "5" proves WM_INITDIALOG came first; it then types "20"
    // and presses OK through WM_COMMAND.
    answer.fnAct = [&](HWND hDlg) {
        sSeen = GetDlgItemText(hDlg, 40038);
        SetDlgItemText(hDlg, 40038, "20");
        SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    };
    Modal::Push(answer);
    // No pointer to dialog reaches DialogBoxParam; the checks on its fields show that its MsgProc
    // got the messages through _WndProc. 7 is the EndDialog result, and the window is gone once
    // the call returns.
    EXPECT_EQ(DialogBoxParam(nullptr, IDD_PARAMETER, nullptr, _WndProc, 0), 7);
    EXPECT_TRUE(dialog.m_bInit);
    EXPECT_EQ(sSeen, "5");
    EXPECT_EQ(dialog.m_nRead, 20u);
    EXPECT_FALSE(IsWindow(dialog.m_hWnd));
    ASSERT_EQ(Modal::Log().size(), 1u);
    // The caption comes from the IDD_PARAMETER template.
    EXPECT_EQ(Modal::Log()[0].sCaption, "仿真器参数配置");
}

TEST_F(ModalTest, SendFromWorkerRunsOnTheUiThreadWhileItWaitsForTheWorker)
{
    CRecorder wnd;
    HWND hWnd = wnd.Create("Target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr);
    std::vector<LRESULT> vResults;
    int nBoxAnswer = 0;
    Modal::Push({IDOK, "", {}});
    // The worker makes 20 blocking SendMessage calls and then shows a MessageBox, which the queued
    // IDOK answers.
    std::thread worker([&] {
        for (unsigned i = 0; i < 20; ++i) vResults.push_back(SendMessage(hWnd, WM_COMMAND, 40033, 0));
        nBoxAnswer = MessageBox(nullptr, "from the worker", "Error", MB_OK | MB_ICONERROR);
    });
    // WaitForThread has to keep the UI thread serving cross-thread sends while it waits, or the
    // worker's first SendMessage could not return. It also joins the worker, as joinable() being
    // false shows.
    WaitForThread(worker);
    EXPECT_FALSE(worker.joinable());
    ASSERT_EQ(wnd.m_vCommandThreads.size(), 20u);
    // The recorder stores the thread of each WM_COMMAND, and every one must be the test's own
    // thread, not the worker's.
    for (std::thread::id id : wnd.m_vCommandThreads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(vResults.size(), 20u);
    EXPECT_EQ(nBoxAnswer, IDOK);
    ASSERT_EQ(Modal::Log().size(), 1u);
    EXPECT_EQ(Modal::Log()[0].sText, "from the worker");
}

// The scripted answer stands for whether the desktop took the address; with
// none queued nothing did.
TEST_F(ModalTest, WebAddressOpenIsLoggedWhileScriptedAndSaysWhetherItWasTaken)
{
    // One TRUE is queued for two opens. The first takes it and reports the address taken; the
    // second finds the queue empty and reports FALSE. Both are logged, and the open that had no
    // answer makes Unanswered 1.
    Modal::Push({TRUE, "", {}});
    EXPECT_TRUE(ShellExecute(nullptr, "open", "https://example.org/", nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_FALSE(ShellExecute(nullptr, "open", "/usr/share/doc/corvane/guide.md", nullptr, nullptr, SW_SHOWNORMAL));
    ASSERT_EQ(Modal::Log().size(), 2u);
    EXPECT_EQ(Modal::Log()[0].nKind, Modal::Kind::OpenUrl);
    EXPECT_EQ(Modal::Log()[0].sText, "https://example.org/");
    EXPECT_EQ(Modal::Log()[1].sText, "/usr/share/doc/corvane/guide.md");
    EXPECT_EQ(Modal::Unanswered(), 1);
}

}  // namespace
