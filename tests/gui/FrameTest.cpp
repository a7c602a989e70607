// The main frame: start-up, file commands, simulation commands and status.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "FrameFixture.h"
#include "model/CBlockUnit.h"
#include "model/CVariable.h"
#include "windows/BlockWindowTable.h"
#include "windows/CDataScope.h"
#include "windows/CSourceEditor.h"
#include "windows/DocumentHistory.h"
#include "windows/BlockWindows.h"
#include "windows/FrameServices.h"
#include "app/RunStatus.h"
#include "app/resources/ResourceTables.h"

namespace {

// Returns true for a document with no blocks or no inputs. It returns false at the first input
// without a link.
bool AllInputsLinked(const CModelDoc* pDoc)
{
    for (const CBlockUnit* pBlock : pDoc->m_lBlockLst)
        for (const CVariable* pVar : pBlock->m_vInput)
            if (pVar->m_pLink == nullptr) return false;
    return true;
}

// Reads at most n bytes. The resize to gcount makes a short file give fewer bytes and a missing
// file give an empty string.
std::string FileHead(const std::string& sPath, size_t n)
{
    std::ifstream file(sPath, std::ios::binary);
    std::string s(n, '\0');
    file.read(&s[0], static_cast<std::streamsize>(n));
    s.resize(static_cast<size_t>(file.gcount()));
    return s;
}

TEST_F(FrameTest, WithoutArgumentsNoDocumentAndItsCommandsDoNothing)
{
    StartFrame();
    EXPECT_EQ(GetWindowTextString(m_pFrame->m_hWnd), "Corvane R2005");
    EXPECT_EQ(Status(), "Stopped");
    EXPECT_EQ(m_pFrame->m_pRootView, nullptr);
    EXPECT_EQ(SendMessage(m_pFrame->m_hMDIClient, WM_MDIGETACTIVE, 0, 0), 0);
    // Each of these commands must leave the frame without a document, keep the status at "Stopped"
    // and show no modal of any kind.
    for (UINT nId : {40004u, 40006u, 40018u, 40022u, 40023u, 40035u, 40005u, 40043u, 40070u}) {
        Command(nId);
        EXPECT_EQ(m_pFrame->m_pRootView, nullptr) << nId;
        EXPECT_EQ(Status(), "Stopped") << nId;
        EXPECT_TRUE(Modal::Log().empty()) << nId;
    }
}

// The windows reach the application only through what start-up hands them:
// the resource tables, the frame they live in and the core's message boxes.
TEST_F(FrameTest, StartUpHandsTheWindowsResourcesFrameAndMessageBoxes)
{
    // Start-up's links are cleared first, so the checks below show that theApp.OnInit installs
    // them itself.
    SetResourceTables(nullptr, nullptr, nullptr);
    SetFrameServices(nullptr);
    ResetCoreHooks();
    theApp.OnInit();
    m_pFrame = theApp.m_pMainFrame;
    ASSERT_NE(m_pFrame, nullptr);
    EXPECT_EQ(GetMenuItemCount(m_pFrame->m_hMenu), 7);
    EXPECT_NE(m_pFrame->m_hToolBar, nullptr);
    EXPECT_EQ(GetFrameServices(), m_pFrame);
    // A message box raised through the core's hooks must reach the modal log with its caption.
    g_hooks.MessageBox("Wrong file format", "Error", MB_ICON_ERROR);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Wrong file format"});
    RegisterResources();  // for the tests after this one, should start-up have failed to
}

TEST_F(FrameTest, CommandLineOpensExactlyOneArgument)
{
    struct Case {
        const char* pName;
        std::vector<std::string> vArgs;
        bool bOpened;
        std::vector<std::string> vBoxes;
    } cases[] = {
        {"one network", {ExamplePath("pid-loop.crv")}, true, {}},
        {"two arguments", {ExamplePath("pid-loop.crv"), ExamplePath("branches.crv")}, false, {}},
        {"missing file",
         {TempPath("no-such-network.crv")},
         false,
         {"Error: 无法打开 '" + TempPath("no-such-network.crv") + "': 文件不存在"}},
    };
    for (const Case& c : cases) {
        // Each case clears the modal log and its scripted answers before starting a frame.
        Modal::Reset();
        Modal::Script();
        StartFrame(c.vArgs);
        EXPECT_EQ(m_pFrame->m_pRootView != nullptr, c.bOpened) << c.pName;
        EXPECT_EQ(Boxes(), c.vBoxes) << c.pName;
        if (c.bOpened) {
            EXPECT_EQ(m_pFrame->m_sFileName, c.vArgs.front()) << c.pName;
            EXPECT_EQ(GetWindowTextString(m_pFrame->m_pRootView->m_hWnd), "Root Document") << c.pName;
            // The example network has 4 blocks, and opening it compiles and connects them.
            ASSERT_EQ(RootDoc()->m_lBlockLst.size(), 4u) << c.pName;
            // Compiled (ports exist) and connected (every input has its link).
            EXPECT_EQ(RootDoc()->m_lBlockLst.front()->m_vOutput.size(), 1u) << c.pName;
            EXPECT_TRUE(AllInputsLinked(RootDoc())) << c.pName;
        } else {
            EXPECT_TRUE(m_pFrame->m_sFileName.empty()) << c.pName;
        }
        // Each case destroys its own frame. m_pFrame is then cleared so the fixture's final
        // TearDown does not destroy and delete it again.
        TearDown();
        m_pFrame = nullptr;
    }
}

// New asks only about unsaved changes, as Open and Exit do: 取消 keeps the
// document, 否 discards it, and an unchanged document goes without a word.
TEST_F(FrameTest, NewAsksAboutUnsavedChangesOnly)
{
    StartFrame({ExamplePath("pid-loop.crv")});
    // The just-opened, unchanged document is replaced without any question and gets no file name.
    Command(40020);
    EXPECT_TRUE(Modal::Log().empty());
    ASSERT_NE(m_pFrame->m_pRootView, nullptr);
    EXPECT_TRUE(RootDoc()->m_lBlockLst.empty());
    EXPECT_TRUE(m_pFrame->m_sFileName.empty());

    RootDoc()->AddBlock(BLOCK_FUNCTION, 40, 40);
    MarkEdited(RootDoc());
    CModelView* pView = m_pFrame->m_pRootView;
    Modal::Push({IDCANCEL, "", {}});
    Command(40020);
    ASSERT_EQ(Modal::Log().size(), 1u);
    EXPECT_EQ(Modal::Log()[0].sText, "保存对 Root Document 的修改吗?");
    // The low four bits of the type hold the button set, so the mask ignores any icon flags.
    EXPECT_EQ(Modal::Log()[0].nType & 0xF, unsigned(MB_YESNOCANCEL));
    EXPECT_EQ(m_pFrame->m_pRootView, pView);
    EXPECT_EQ(RootDoc()->m_lBlockLst.size(), 1u);

    // Answering IDNO discards the edit and leaves an empty new document.
    Modal::Push({IDNO, "", {}});
    Command(40020);
    ASSERT_NE(m_pFrame->m_pRootView, nullptr);
    EXPECT_TRUE(RootDoc()->m_lBlockLst.empty());
}

// A file that cannot be read takes nothing away: the open document, its
// file name, its open scope and its undo steps stay.
TEST_F(FrameTest, AFailedOpenKeepsTheOpenDocument)
{
    std::string sExample;
    {
        std::ifstream in(ExamplePath("pid-loop.crv"), std::ios::binary);
        sExample.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string sWrong = TempPath("wrong-signature.crv");
    std::ofstream(sWrong, std::ios::binary) << "NotAModelFileAtAll";
    const std::string sTruncated = TempPath("truncated.crv");
    std::ofstream(sTruncated, std::ios::binary) << sExample.substr(0, sExample.size() / 2);
    struct Case {
        const char* pName;
        std::string sPath;
        std::string sBox;
    } cases[] = {
        {"wrong format", sWrong, "Error: 无法打开 '" + sWrong + "': Wrong file format"},
        {"truncated", sTruncated, "Error: 无法打开 '" + sTruncated + "': 文件意外结束"},
        {"missing", TempPath("no-such.crv"), "Error: 无法打开 '" + TempPath("no-such.crv") + "': 文件不存在"},
    };
    for (const Case& c : cases) {
        Modal::Reset();
        Modal::Script();
        // Each case opens a fresh copy of the example, so the edit below never touches the example
        // itself.
        const std::string sOpened = CopyOfExample("pid-loop.crv");
        StartFrame({sOpened});
        CModelView* pView = m_pFrame->m_pRootView;
        CModelDoc* pDoc = RootDoc();
        CBlockUnit* pBlock = pDoc->m_lBlockLst.back();
        OpenBlockScope(pBlock);
        ASSERT_NE(BlockWindowsOpen().Scope(pBlock), nullptr) << c.pName;
        // Moving a block and marking the document edited makes it both modified and undoable, so
        // the failed open must keep both.
        pBlock->m_rcBlock.x += 10;
        MarkEdited(pDoc);
        ASSERT_TRUE(m_pFrame->m_pHistory->CanUndo()) << c.pName;

        // Scripted answers are taken in order: first the question about the unsaved edit, then the
        // file dialog returning the path to open.
        Modal::Push({IDNO, "", {}});  // not saving the edit first
        Modal::Push({0, c.sPath, {}});
        Command(40021);
        // The two boxes are the question about the edit and the error naming the file.
        ASSERT_EQ(Boxes().size(), 2u) << c.pName;
        EXPECT_EQ(Boxes().back(), c.sBox) << c.pName;
        EXPECT_EQ(m_pFrame->m_pRootView, pView) << c.pName;
        EXPECT_EQ(RootDoc(), pDoc) << c.pName;
        EXPECT_EQ(pDoc->m_lBlockLst.size(), 4u) << c.pName;
        EXPECT_EQ(m_pFrame->m_sFileName, sOpened) << c.pName;
        EXPECT_NE(BlockWindowsOpen().Scope(pBlock), nullptr) << c.pName;
        EXPECT_TRUE(pDoc->IsModified()) << c.pName;
        EXPECT_TRUE(m_pFrame->m_pHistory->CanUndo()) << c.pName;
        Modal::Push({IDNO, "", {}});  // the tear-down's question about the edit
        TearDown();
        m_pFrame = nullptr;
    }
}

// The title names the open file and marks unsaved changes; a block's editor
// and scope are told apart by their captions.
TEST_F(FrameTest, TitleNamesTheFileAndBlockWindowsTheirKind)
{
    StartFrame({CopyOfExample("pid-loop.crv")});
    // The frame's title shows the file name. After New with no file, it shows the root document's
    // name instead.
    EXPECT_EQ(GetWindowTextString(m_pFrame->m_hWnd), "pid-loop.crv - Corvane R2005");
    CBlockUnit* pBlock = RootDoc()->m_lBlockLst.front();
    ASSERT_EQ(pBlock->m_nType, uint32_t{BLOCK_FUNCTION});
    OpenBlockScope(pBlock);
    OpenBlockEditor(pBlock);
    ASSERT_NE(BlockWindowsOpen().Scope(pBlock), nullptr);
    ASSERT_NE(BlockWindowsOpen().Editor(pBlock), nullptr);
    EXPECT_EQ(GetWindowTextString(BlockWindowsOpen().Scope(pBlock)->m_hWnd), pBlock->m_sName + " - 示波器");
    EXPECT_EQ(GetWindowTextString(BlockWindowsOpen().Editor(pBlock)->m_hWnd), pBlock->m_sName + " - 脚本");
    pBlock->m_rcBlock.x += 10;
    MarkEdited(RootDoc());
    // An edit appends "*" both to the file name in the frame's title and to the root view's
    // caption.
    EXPECT_EQ(GetWindowTextString(m_pFrame->m_hWnd), "pid-loop.crv* - Corvane R2005");
    EXPECT_EQ(GetWindowTextString(m_pFrame->m_pRootView->m_hWnd), "Root Document*");
    Modal::Push({IDNO, "", {}});
    Command(40020);
    EXPECT_EQ(GetWindowTextString(m_pFrame->m_hWnd), "Root Document - Corvane R2005");
}

// Keys no window took reach the frame: after a click on the empty document
// area or the message list, or with no window of the program's focused.
TEST_F(FrameTest, FunctionKeysWorkFromTheEmptyDocumentAreaTheMessageListAndTheFrame)
{
    StartFrame();
    Command(ID_MESSAGES);
    ASSERT_NE(m_pFrame->m_pMessageWnd, nullptr);
    // The top-level widget is reached through m_hWnd, which shows that window handles are used as
    // widget pointers here.
    HWND hTopLevel = m_pFrame->m_hWnd->window();
    for (QWidget* pTarget : {static_cast<QWidget*>(m_pFrame->m_hMDIClient), hTopLevel,
                             static_cast<QWidget*>(m_pFrame->m_pMessageWnd->m_hListView)}) {
        // Each target gets a new document with an uncompiled block, so a renamed block proves that
        // this target's F5 compiled it.
        Command(40020);
        RootDoc()->AddBlock(BLOCK_FUNCTION, 10, 10);
        CBlockUnit* pBlock = RootDoc()->m_pBlockCurr;
        pBlock->m_sScript = "module [y] = Twice(u) { y = 2 * u; }";
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(pTarget, &press);
        // Compiling names the block after its module, "Twice".
        EXPECT_EQ(pBlock->m_sName, "Twice") << pTarget->metaObject()->className();
    }
}

TEST_F(FrameTest, CtrlTabAndCtrlF6GoThroughTheDocumentWindows)
{
    StartFrame();
    Command(40020);
    RootDoc()->AddBlock(BLOCK_SUBSYSTEM, 10, 10);
    CBlockUnit* pSub = RootDoc()->m_pBlockCurr;
    OpenBlockEditor(pSub);
    HWND hRoot = m_pFrame->m_pRootView->m_hWnd;
    HWND hSub = BlockWindowsOpen().View(pSub)->m_hWnd;
    // Asks the document area which window is active.
    auto active = [this] { return reinterpret_cast<HWND>(SendMessage(m_pFrame->m_hMDIClient, WM_MDIGETACTIVE, 0, 0)); };
    ASSERT_EQ(active(), hSub);
    struct Case {
        const char* pName;
        Qt::Key nKey;
        Qt::KeyboardModifiers mods;
        HWND hThen;
    } const cases[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, hRoot},
        {"Ctrl+Tab again", Qt::Key_Tab, Qt::ControlModifier, hSub},
        {"Ctrl+F6", Qt::Key_F6, Qt::ControlModifier, hRoot},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, hSub},
    };
    for (const Case& c : cases) {
        QKeyEvent press(QEvent::KeyPress, c.nKey, c.mods);
        // Each key goes to whichever window is active at that moment, as a user's key would.
        QApplication::sendEvent(active(), &press);
        EXPECT_EQ(active(), c.hThen) << c.pName;
    }
    EXPECT_FALSE(g_bRun);  // Ctrl+F6 is no F6
}

// Closing a block's window gives the focus back to the view it was opened
// from, not to whichever window the document area would pick.
TEST_F(FrameTest, ClosingAnEditorOrScopeReturnsToTheViewItWasOpenedFrom)
{
    StartFrame();
    Command(40020);
    RootDoc()->AddBlock(BLOCK_SUBSYSTEM, 10, 10);
    CBlockUnit* pSub = RootDoc()->m_pBlockCurr;
    pSub->m_pSubDoc->AddBlock(BLOCK_FUNCTION, 10, 10);
    CBlockUnit* pInner = pSub->m_pSubDoc->m_pBlockCurr;
    OpenBlockEditor(pSub);
    HWND hSub = BlockWindowsOpen().View(pSub)->m_hWnd;
    HWND hRoot = m_pFrame->m_pRootView->m_hWnd;
    auto active = [this] { return reinterpret_cast<HWND>(SendMessage(m_pFrame->m_hMDIClient, WM_MDIGETACTIVE, 0, 0)); };
    for (bool bScope : {false, true}) {
        // Root is focused first and the subsystem view last, so the block's window is always
        // opened from the subsystem view.
        SetFocus(hRoot);
        SetFocus(hSub);
        bScope ? OpenBlockScope(pInner) : OpenBlockEditor(pInner);
        HWND hOpened = bScope ? BlockWindowsOpen().Scope(pInner)->m_hWnd : BlockWindowsOpen().Editor(pInner)->m_hWnd;
        ASSERT_EQ(active(), hOpened) << bScope;
        SendMessage(hOpened, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(hOpened)) << bScope;
        // Closing must hand activation back to the subsystem view.
        EXPECT_EQ(active(), hSub) << bScope;
    }
    // A window closed while another is active leaves that one active.
    SetFocus(hSub);
    OpenBlockEditor(pInner);
    HWND hEditor = BlockWindowsOpen().Editor(pInner)->m_hWnd;
    SetFocus(hRoot);
    SendMessage(hEditor, WM_CLOSE, 0, 0);
    EXPECT_EQ(active(), hRoot);
}

// A Save As that fails leaves the path later saves go to, the caption and
// the modified mark as they were; the next Save writes the real file.
TEST_F(FrameTest, AFailedSaveAsKeepsTheDocumentsFile)
{
    const std::string sPath = TempPath("kept.crv");
    StartFrame();
    Command(40020);
    // The first Save, with a scripted path, gives the document its file.
    Modal::Push({0, sPath, {}});
    Command(40022);
    ASSERT_EQ(m_pFrame->m_sFileName, sPath);
    RootDoc()->AddBlock(BLOCK_FUNCTION, 40, 40);
    MarkEdited(RootDoc());
    const std::string sCaption = GetWindowTextString(m_pFrame->m_pRootView->m_hWnd);

    // Saving into a folder that does not exist must fail.
    Modal::Push({0, TempPath("no-such-dir/network.crv"), {}});
    Command(40023);
    EXPECT_EQ(m_pFrame->m_sFileName, sPath);
    EXPECT_EQ(GetWindowTextString(m_pFrame->m_pRootView->m_hWnd), sCaption);
    EXPECT_TRUE(RootDoc()->IsModified());

    // With the file deleted, the leading bytes read below can only come from this Save, which must
    // use the kept path without asking.
    std::remove(sPath.c_str());
    Command(40022);
    // Every successful save in these tests begins with these five bytes.
    EXPECT_EQ(FileHead(sPath, 5), "DaDod");
    EXPECT_FALSE(RootDoc()->IsModified());
}

TEST_F(FrameTest, SaveAsksForAPathOnlyTheFirstTimeAndSaveAsAlways)
{
    std::string sFirst = TempPath("saved-first.crv");
    std::string sSecond = TempPath("saved-second.crv");
    std::remove(sFirst.c_str());
    std::remove(sSecond.c_str());
    StartFrame();
    Command(40020);
    Modal::Push({0, sFirst, {}});
    Command(40022);
    ASSERT_EQ(Modal::Log().size(), 1u);
    EXPECT_EQ(Modal::Log()[0].nKind, Modal::Kind::SaveFile);
    EXPECT_EQ(FileHead(sFirst, 5), "DaDod");
    EXPECT_EQ(m_pFrame->m_sFileName, sFirst);

    std::remove(sFirst.c_str());
    Command(40022);
    // The log stays at one entry, so the second Save asked nothing and still rewrote the deleted
    // file.
    EXPECT_EQ(Modal::Log().size(), 1u);
    EXPECT_EQ(FileHead(sFirst, 5), "DaDod");

    Modal::Push({0, sSecond, {}});
    Command(40023);
    ASSERT_EQ(Modal::Log().size(), 2u);
    EXPECT_EQ(Modal::Log()[1].nKind, Modal::Kind::SaveFile);
    EXPECT_EQ(FileHead(sSecond, 5), "DaDod");
    EXPECT_EQ(m_pFrame->m_sFileName, sSecond);
}

TEST_F(FrameTest, AFailedSaveSaysSoAndNamesTheFile)
{
    const std::string sPath = TempPath("no-such-dir/network.crv");
    StartFrame();
    Command(40020);
    for (UINT nId : {40022u, 40023u}) {
        Modal::Reset();
        Modal::Script();
        // The file name is cleared so both Save and Save As show the file dialog, the first log
        // entry, before the error box.
        m_pFrame->m_sFileName.clear();
        Modal::Push({0, sPath, {}});
        Command(nId);
        ASSERT_EQ(Modal::Log().size(), 2u) << nId;
        const Modal::Shown& box = Modal::Log()[1];
        EXPECT_EQ(box.nKind, Modal::Kind::MessageBox) << nId;
        EXPECT_EQ(box.sCaption, "Error") << nId;
        // The 0xF0 mask isolates the icon bits of the box type.
        EXPECT_EQ(box.nType & 0xF0, unsigned(MB_ICONERROR)) << nId;
        EXPECT_NE(box.sText.find(sPath), std::string::npos) << box.sText;
    }
}

TEST_F(FrameTest, TheDocumentAreaScrollsToAWindowPastItsCorner)
{
    StartFrame();
    Command(40020);  // new document
    ASSERT_NE(m_pFrame->m_pRootView, nullptr);
    auto* pArea = qobject_cast<QMdiArea*>(m_pFrame->m_hMDIClient);
    ASSERT_NE(pArea, nullptr);
    QMdiSubWindow* pSub = pArea->subWindowList().front();
    const QSize area = pArea->viewport()->size();
    // The window starts 100 by 50 pixels inside the bottom-right corner and is 300 x 250, so it
    // overhangs the visible area.
    pSub->setGeometry(area.width() - 100, area.height() - 50, 300, 250);
    // Processing events lets the area update its scroll ranges before they are used.
    QApplication::processEvents();
    pArea->horizontalScrollBar()->setValue(pArea->horizontalScrollBar()->maximum());
    pArea->verticalScrollBar()->setValue(pArea->verticalScrollBar()->maximum());
    EXPECT_TRUE(pArea->viewport()->rect().contains(pSub->geometry())) << pSub->geometry().x() << ","
                                                                      << pSub->geometry().y();
}

TEST_F(FrameTest, FirstMessageOpensTheMessageWindowAndTheDocumentAreaShrinks)
{
    StartFrame();
    int nBefore = Height(m_pFrame->m_hMDIClient);
    g_hooks.AddMessage("PID", 3, 7, "Error: syntax error\n");
    ASSERT_NE(m_pFrame->m_pMessageWnd, nullptr);
    int nMessages = Height(m_pFrame->m_pMessageWnd->m_hWnd);
    // The message window opens 200 pixels tall, and the document area loses exactly that height.
    EXPECT_EQ(nMessages, 200);
    EXPECT_EQ(Height(m_pFrame->m_hMDIClient), nBefore - nMessages);
    EXPECT_EQ(ListView_GetItemCount(m_pFrame->m_pMessageWnd->m_hListView), 1);

    g_hooks.ClearMessages();
    EXPECT_EQ(ListView_GetItemCount(m_pFrame->m_pMessageWnd->m_hListView), 0);
    EXPECT_TRUE(m_pFrame->m_pMessageWnd->m_vMessage.empty());
}

TEST_F(FrameTest, CompilerMessagesOfACompileReachTheList)
{
    StartFrame({ExamplePath("pid-loop.crv")});
    CBlockUnit* pBlock = RootDoc()->m_lBlockLst.front();
    pBlock->m_sScript = "module [y] = Broken() { y = ; }";
    Command(40004);
    EXPECT_EQ(Status(), "Stopped");
    ASSERT_NE(m_pFrame->m_pMessageWnd, nullptr);
    ASSERT_FALSE(m_pFrame->m_pMessageWnd->m_vMessage.empty());
    // rfind with position 0 returns 0 only when the text starts with "Error: ".
    EXPECT_EQ(m_pFrame->m_pMessageWnd->m_vMessage.front().m_sText.rfind("Error: ", 0), 0u);
}

TEST_F(FrameTest, StatusTextFollowsARun)
{
    StartFrame({ExamplePath("pid-loop.crv")});
    // Mode 0 is real time, which runs until it is stopped.
    RootDoc()->m_nSimMode = 0;  // real time: runs until stopped
    Command(40006);
    EXPECT_TRUE(g_bRun);
    // The status stays "Stopped" until a timer tick. The test sends WM_TIMER itself to update it.
    EXPECT_EQ(Status(), "Stopped");
    SendMessage(m_pFrame->m_hWnd, WM_TIMER, 0, 0);
    // A run without an end says only how far it has got.
    const std::string sRunning = Status();
    EXPECT_EQ(sRunning.rfind("Running ... ", 0), 0u) << sRunning;
    EXPECT_EQ(sRunning.substr(sRunning.size() - 2), " s") << sRunning;
    EXPECT_EQ(sRunning.find(" of "), std::string::npos) << sRunning;
    Command(40018);
    // The run is stopped and its worker finished before the next tick, so the status must be back
    // to "Stopped".
    RootDoc()->WaitForWorker();
    SendMessage(m_pFrame->m_hWnd, WM_TIMER, 0, 0);
    EXPECT_EQ(Status(), "Stopped");
}

// Holds the run's thread after the first cycle at or past a time until it is
// let go, so the status bar can be read while the run stands there.
struct RunHold {
    // dAt is the simulated time to hold at. bHeld is set once by the run's thread, and bLetGo is
    // set by the test to release it.
    double dAt;
    std::atomic<bool> bHeld{false};
    std::atomic<bool> bLetGo{false};

    static void AfterCycle(void* pContext, double dTime, int)
    {
        RunHold& hold = *static_cast<RunHold*>(pContext);
        // Once held, later cycles return immediately, so the run stops at most once.
        if (dTime < hold.dAt || hold.bHeld) return;
        // The wait also ends when g_bRun drops, so a stopped run cannot stay held.
        hold.bHeld = true;
        while (!hold.bLetGo && g_bRun) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST_F(FrameTest, StatusTextShowsHowFarAFixedStepRunHasGot)
{
    StartFrame({ExamplePath("pid-loop.crv")});
    CModelDoc* pDoc = RootDoc();
    ASSERT_NE(pDoc, nullptr);
    pDoc->m_nSimMode = 1;
    pDoc->m_dSimLength = 10.0;
    pDoc->m_dStepTime = 0.1;
    // With a step of 0.1, the first cycle at or past 3.15 is near 3.2, so the held status must
    // read "3.2 s of 10 s".
    RunHold hold{3.15};
    pDoc->m_simHooks.AfterCycle = RunHold::AfterCycle;
    pDoc->m_simHooks.pContext = &hold;
    Command(40006);
    while (!hold.bHeld && g_bRun) QApplication::processEvents();
    // If the run ended before reaching dAt, the loop exits without a hold, and this check stops
    // the test.
    ASSERT_TRUE(hold.bHeld);
    SendMessage(m_pFrame->m_hWnd, WM_TIMER, 0, 0);
    EXPECT_EQ(Status(), "Running ... 3.2 s of 10 s");
    hold.bLetGo = true;
    pDoc->WaitForWorker();
    SendMessage(m_pFrame->m_hWnd, WM_TIMER, 0, 0);
    EXPECT_EQ(Status(), "Stopped");
}

TEST(RunStatusTest, TimeSoFarWithOneDecimalAndTheLengthAsSet)
{
    struct Case {
        int nSimMode;
        double dSimTime, dSimLength;
        const char* pText;
    } cases[] = {
        {1, 3.2000000000000002, 10.0, "Running ... 3.2 s of 10 s"},
        {1, 0.04, 0.25, "Running ... 0.0 s of 0.25 s"},
        {1, 3599.96, 86400.0, "Running ... 3600.0 s of 86400 s"},
        {0, 12.345, 10.0, "Running ... 12.3 s"},  // real time: the length does not end it
    };
    for (const Case& c : cases) {
        CModelDoc doc;
        doc.m_nSimMode = c.nSimMode;
        doc.m_dSimTime = c.dSimTime;
        doc.m_dSimLength = c.dSimLength;
        EXPECT_EQ(RunStatusText(doc), c.pText) << c.pText;
    }
}

// A start that cannot run says why in the status bar, and no timer turns it
// back into "Stopped"; the messages hold the rows behind it.
TEST_F(FrameTest, RefusedStartSaysWhyInTheStatusBar)
{
    struct Case {
        const char* pName;
        // A null script keeps the example's own script, so only the zero length can refuse the
        // start.
        const char* pScript;  // the first block's, or null
        double dLength;
        const char* pStatus;
        const char* pLastRow;
    } cases[] = {
        {"compile error", "module [r] = Setpoint() { r = ; }", 10.0,
         "Not started: the compile failed (see the messages)", nullptr},
        {"unconnected input", "module [r] = Setpoint(q) { r = q; }", 10.0,
         "Not started: Setpoint: input 'q' is not connected", "input 'q' is not connected"},
        {"fixed step of zero length", nullptr, 0.0, "Not started: Fixed time parameters must not be zero.",
         "Fixed time parameters must not be zero."},
    };
    for (const Case& c : cases) {
        StartFrame({ExamplePath("pid-loop.crv")});
        if (c.pScript) RootDoc()->m_lBlockLst.front()->m_sScript = c.pScript;
        RootDoc()->m_nSimMode = 1;
        // Mode 1 with a length of 0.0 is the fixed-step case the last row expects to be refused.
        RootDoc()->m_dSimLength = c.dLength;
        Command(40006);
        EXPECT_FALSE(g_bRun) << c.pName;
        EXPECT_EQ(Status(), c.pStatus) << c.pName;
        ASSERT_NE(m_pFrame->m_pMessageWnd, nullptr) << c.pName;
        ASSERT_FALSE(m_pFrame->m_pMessageWnd->m_vMessage.empty()) << c.pName;
        // The compile-error case checks only that messages exist, because its last row is not
        // fixed.
        if (c.pLastRow) {
            EXPECT_EQ(m_pFrame->m_pMessageWnd->m_vMessage.back().m_sText, c.pLastRow) << c.pName;
        }
        TearDown();
        m_pFrame = nullptr;
    }
}

// The message is added from a worker thread. Its count is read on that same thread right after the
// call, so 1 shows the row exists before AddMessage returns.
TEST_F(FrameTest, MessageFromAnotherThreadIsAddedBeforeTheCallReturns)
{
    StartFrame();
    size_t nRowsSeen = 0;
    std::thread worker([&] {
        g_hooks.AddMessage("Plant", 0, 0, "division by zero");
        nRowsSeen = m_pFrame->m_pMessageWnd ? m_pFrame->m_pMessageWnd->m_vMessage.size() : 0;
    });
    WaitForThread(worker);
    EXPECT_EQ(nRowsSeen, 1u);
    ASSERT_NE(m_pFrame->m_pMessageWnd, nullptr);
    // The message's text appears in column 3 of the list.
    EXPECT_EQ(ListView_GetItemText(m_pFrame->m_pMessageWnd->m_hListView, 0, 3), "division by zero");
}

TEST_F(FrameTest, ExitDestroysTheFrameAndClosesTheDocument)
{
    StartFrame({ExamplePath("pid-loop.crv")});
    HWND hFrame = m_pFrame->m_hWnd;
    // Exit destroys the frame's window and clears the root view but leaves the object. The test
    // deletes it and clears m_pFrame so TearDown does not destroy or delete it again.
    Command(40024);
    EXPECT_FALSE(IsWindow(hFrame));
    EXPECT_EQ(m_pFrame->m_pRootView, nullptr);
    delete m_pFrame;
    m_pFrame = nullptr;
}

TEST_F(FrameTest, AboutAndHomePageOpenTheAddress)
{
    StartFrame();
    // TRUE answers the first open-address request, from the home-page command.
    Modal::Push({TRUE, "", {}});
    Command(40008);
    // The About dialog's script tries IDCANCEL, asks for the home page from inside the dialog,
    // then closes it with IDOK.
    Modal::Push({0, "", [](HWND hDlg) {
                     SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);  // Escape does nothing
                     SendMessage(hDlg, WM_COMMAND, 40008, 0);
                     SendMessage(hDlg, WM_COMMAND, IDOK, 0);
                 }});
    // This TRUE is taken by the home-page request made from inside the dialog.
    Modal::Push({TRUE, "", {}});
    Command(40034);
    ASSERT_EQ(Modal::Log().size(), 3u);
    EXPECT_EQ(Modal::Log()[0].nKind, Modal::Kind::OpenUrl);
    EXPECT_EQ(Modal::Log()[1].nKind, Modal::Kind::Dialog);
    EXPECT_EQ(Modal::Log()[1].sCaption.rfind("关于 ", 0), 0u);
    EXPECT_EQ(Modal::Log()[2].nKind, Modal::Kind::OpenUrl);
    // Both home-page requests must open the same address.
    EXPECT_EQ(Modal::Log()[2].sText, Modal::Log()[0].sText);
    // No scripted answer may be left unused.
    EXPECT_EQ(Modal::Unanswered(), 0);
}

// Without a browser the user learns where the program meant to go.
TEST_F(FrameTest, HomePageWithoutABrowserSaysItsAddress)
{
    StartFrame();
    // FALSE stands for no browser answering, which must lead to a box that quotes the address.
    Modal::Push({FALSE, "", {}});
    Command(40008);
    ASSERT_EQ(Modal::Log().size(), 2u);
    const std::string sAddress = Modal::Log()[0].sText;
    EXPECT_EQ(sAddress.rfind("http", 0), 0u);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"实验室主页: 无法打开实验室主页: 没有浏览器响应。\n地址: " + sAddress});
}

}  // namespace
