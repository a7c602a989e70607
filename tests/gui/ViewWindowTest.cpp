// The canvas as a window: placement, keys, scrolling, painting and closing.
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <chrono>
#include <thread>

#include "platform/Modal.h"
#include "ViewTestSupport.h"
#include "windows/CMessageWnd.h"
#include "windows/BlockWindowTable.h"

namespace {

// Walks up the parent chain from the view's widget and returns the nearest QMdiSubWindow, which
// holds the title and the outer geometry; returns nullptr when no ancestor is one.
QMdiSubWindow* OuterOf(HWND hWnd)
{
    for (QWidget* p = hWnd; p; p = p->parentWidget())
        if (auto* pSub = qobject_cast<QMdiSubWindow*>(p)) return pSub;
    return nullptr;
}

// Gives the window's offset from the client area's top-left corner plus its own outer size, all
// from screen rectangles. For example, a client at (100, 50) and a window at (130, 90) to (450,
// 300) give {30, 40, 320, 210}.
Rect PlacementOf(HWND hWnd, HWND hClient)
{
    RECT rc, rcClient;
    GetWindowRect(hWnd, &rc);
    GetWindowRect(hClient, &rcClient);
    return Rect{rc.left - rcClient.left, rc.top - rcClient.top, rc.right - rc.left, rc.bottom - rc.top};
}

SCROLLINFO ScrollState(HWND hWnd, int nBar)
{
    SCROLLINFO si;
    // SIF_ALL asks for range, page and position together, so every field the tests read is filled.
    si.fMask = SIF_ALL;
    GetScrollInfo(hWnd, nBar, &si);
    return si;
}

class ViewWindowTest : public ViewTest {
protected:
    // A root whose function block fails to compile: on a start the worker
    // sends its report to the UI thread from inside its cycle and waits there.
    void OpenRootReportingFromWorker();
};

// A placement stored in the document must be applied when the view opens. A later move or resize
// of the sub-window must be written back into m_rcView.
TEST_F(ViewWindowTest, OpensAtTheDocumentPlacementAndWritesMovesBack)
{
    auto* pDoc = new CModelDoc;
    pDoc->m_rcView = Rect{30, 40, 320, 210};
    OpenRoot(pDoc);
    HWND hWnd = View()->m_hWnd;
    Rect rc = PlacementOf(hWnd, m_hClient);
    EXPECT_EQ(rc.x, 30);
    EXPECT_EQ(rc.y, 40);
    EXPECT_EQ(rc.width, 320);
    EXPECT_EQ(rc.height, 210);
    EXPECT_EQ(OuterOf(hWnd)->windowTitle().toStdString(), "Root Document");
    EXPECT_EQ(View()->m_nState, VS_IDLE);

    // The new geometry reaches the view only through events, so they are processed before the
    // stored rectangle is read.
    OuterOf(hWnd)->setGeometry(70, 90, 400, 250);
    QApplication::processEvents();
    Rect stored = pDoc->m_rcView;
    Rect now = PlacementOf(hWnd, m_hClient);
    EXPECT_EQ(stored.x, now.x);
    EXPECT_EQ(stored.y, now.y);
    EXPECT_EQ(stored.width, 400);
    EXPECT_EQ(stored.height, 250);
}

// A new view opened under the same client must follow the maximized state of the view that was
// active before it.
TEST_F(ViewWindowTest, OpensMaximizedWhenTheActiveChildIs)
{
    OpenRoot(new CModelDoc);
    OuterOf(View()->m_hWnd)->showMaximized();
    CModelView* pSecond = new CModelView(nullptr, new CModelDoc);
    pSecond->Create("Second", m_hClient);
    EXPECT_TRUE(OuterOf(pSecond->m_hWnd)->isMaximized());
    // The second view is torn down by hand, since the fixture only tracks the root view.
    pSecond->OnDestroy(0, 0);
}

// Checks each key in turn: whether it reaches the frame as exactly one command or stays in the
// view. Clipboard and delete keys act on the block that AddBlock left selected.
TEST_F(ViewWindowTest, KeysSendCommandsToTheViewOrTheFrame)
{
    OpenRoot(new CModelDoc);
    AddBlock(BLOCK_TEXT, 50, 50);
    struct Case {
        const char* pName;
        int nKey;
        Qt::KeyboardModifiers mods;
        unsigned nFrameCommand;  // 0: none reaches the frame
    } cases[] = {
        {"F5", Qt::Key_F5, Qt::NoModifier, ID_COMPILE},   {"F6", Qt::Key_F6, Qt::NoModifier, ID_START},
        {"F7", Qt::Key_F7, Qt::NoModifier, ID_STOP},      {"F8", Qt::Key_F8, Qt::NoModifier, ID_GENERATE},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, ID_FILE_SAVE}, {"S", Qt::Key_S, Qt::NoModifier, 0},
        {"C", Qt::Key_C, Qt::NoModifier, 0},
    };
    // The command list is cleared before each key, so every case sees only what its own key
    // caused.
    for (const Case& c : cases) {
        m_frame.m_vCommands.clear();
        QKeyEvent key(QEvent::KeyPress, c.nKey, c.mods);
        QApplication::sendEvent(View()->m_hWnd, &key);
        if (c.nFrameCommand) {
            ASSERT_EQ(m_frame.m_vCommands.size(), 1u) << c.pName;
            EXPECT_EQ(m_frame.m_vCommands[0], c.nFrameCommand) << c.pName;
        } else {
            EXPECT_TRUE(m_frame.m_vCommands.empty()) << c.pName;
        }
    }
    EXPECT_TRUE(g_clipboard.IsEmpty());  // C without Ctrl copies nothing

    // Ctrl+C copies the block that is still selected, so the clipboard is no longer empty.
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(View()->m_hWnd, &copy);
    EXPECT_FALSE(g_clipboard.IsEmpty());

    // Delete removes the selected block in the view itself and sends nothing to the frame.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(View()->m_hWnd, &del);
    EXPECT_TRUE(Doc()->m_lBlockLst.empty());
    EXPECT_TRUE(m_frame.m_vCommands.empty());

    // The paste works from the clipboard filled above, even though the original block is gone, and
    // names the new block after its source.
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(View()->m_hWnd, &paste);
    ASSERT_EQ(Doc()->m_lBlockLst.size(), 1u);
    EXPECT_EQ(Doc()->m_lBlockLst.front()->m_sName, "Copy of Text");
    // After the paste and a mouse release, the frame has still received no command.
    Release(0, 0);
    EXPECT_TRUE(m_frame.m_vCommands.empty());

    // Last, since the frame carries them out: the file dialogs are cancelled,
    // and a new document replaces this one.
    const std::pair<Qt::KeyboardModifiers, std::pair<int, unsigned>> kFileKeys[] = {
        {Qt::ControlModifier | Qt::ShiftModifier, {Qt::Key_S, ID_FILE_SAVE_AS}},
        {Qt::ControlModifier, {Qt::Key_O, ID_FILE_OPEN}},
        {Qt::ControlModifier, {Qt::Key_N, ID_FILE_NEW}},
    };
    // Only the first recorded command is compared, because the frame may record more while
    // carrying the command out.
    for (const auto& [mods, keyAndCommand] : kFileKeys) {
        m_frame.m_vCommands.clear();
        QKeyEvent key(QEvent::KeyPress, keyAndCommand.first, mods);
        QApplication::sendEvent(View()->m_hWnd, &key);
        ASSERT_FALSE(m_frame.m_vCommands.empty()) << keyAndCommand.second;
        EXPECT_EQ(m_frame.m_vCommands.front(), keyAndCommand.second);
    }
}

// A 100×80 subsystem at (200,150) covers pixel (205,225), while (195,225) lies left of it.
// Scrolling by (100,50) moves the block to (100,100), so (105,175) is inside and (205,225) is now
// past its right edge.
TEST_F(ViewWindowTest, PaintShowsTheDocumentShiftedByTheScrollOffset)
{
    OpenRoot(new CModelDoc);
    CBlockUnit* pBlock = AddBlock(BLOCK_SUBSYSTEM, 200, 150, 100, 80);
    pBlock->m_bSelected = 0;
    QImage img = Grab();
    EXPECT_EQ(img.pixel(205, 225), 0xFFFFDCDCu);
    EXPECT_EQ(img.pixel(195, 225), 0xFFFFFFFFu);

    // The thumb-track position is taken from the high word of wParam and stored in the document's
    // scroll offsets.
    SendMessage(View()->m_hWnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
    SendMessage(View()->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 50), 0);
    EXPECT_EQ(Doc()->m_nScrollX, 100);
    EXPECT_EQ(Doc()->m_nScrollY, 50);
    img = Grab();
    EXPECT_EQ(img.pixel(105, 175), 0xFFFFDCDCu);
    EXPECT_EQ(img.pixel(205, 225), 0xFFFFFFFFu);
}

// The scroll maximum is the client size plus the farthest block edge. A block at x=100, width 100,
// gives client right + 200; moving it to y=500 with height 100 gives client bottom + 600.
TEST_F(ViewWindowTest, ScrollRangeIsClientPlusBound)
{
    auto* pDoc = new CModelDoc;
    pDoc->m_rcView = Rect{0, 0, 400, 300};
    OpenRoot(pDoc);
    CBlockUnit* pBlock = AddBlock(BLOCK_TEXT, 100, 100, 100, 100);
    // Grab paints the view, and painting is where the scroll range is recomputed.
    Grab();
    RECT rcClient;
    GetClientRect(View()->m_hWnd, &rcClient);
    SCROLLINFO si = ScrollState(View()->m_hWnd, SB_HORZ);
    EXPECT_EQ(si.nMax, rcClient.right + 200);
    EXPECT_EQ(si.nPage, static_cast<UINT>(rcClient.right));

    // Moving the block out enlarges the range at the next paint.
    pBlock->m_rcBlock.y = 500;
    // The range is recomputed only when the view paints, so the move needs an invalidation and
    // another grab.
    InvalidateRect(View()->m_hWnd, nullptr, TRUE);
    Grab();
    si = ScrollState(View()->m_hWnd, SB_VERT);
    EXPECT_EQ(si.nMax, rcClient.bottom + 600);
}

// Each wheel message moves the view by 15 in the direction of the delta's sign, whatever its size.
// So -1 still scrolls down 15 and +960 scrolls up only 15. Line and page messages leave the
// position unchanged; thumb track and thumb position set it directly.
TEST_F(ViewWindowTest, OnlyTheThumbAndTheWheelScroll)
{
    auto* pDoc = new CModelDoc;
    pDoc->m_rcView = Rect{0, 0, 400, 300};
    OpenRoot(pDoc);
    AddBlock(BLOCK_TEXT, 100, 100, 100, 1000);
    Grab();
    HWND hWnd = View()->m_hWnd;
    struct Case {
        const char* pName;
        UINT nMsg;
        WPARAM wParam;
        int nExpected;
    } cases[] = {
        {"wheel up at the top", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0},
        {"wheel down", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(-120)), 15},
        {"small wheel step down", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(-1)), 30},
        {"big wheel step up", WM_MOUSEWHEEL, MAKEWPARAM(0, 960), 15},
        {"arrow down", WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 15},
        {"page down", WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 15},
        {"thumb track", WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 400), 400},
        {"thumb position", WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 300), 300},
    };
    // Each case checks both the document's offset and the scroll bar's position, so the two stay
    // in step.
    for (const Case& c : cases) {
        SendMessage(hWnd, c.nMsg, c.wParam, 0);
        EXPECT_EQ(Doc()->m_nScrollY, c.nExpected) << c.pName;
        EXPECT_EQ(ScrollState(hWnd, SB_VERT).nPos, c.nExpected) << c.pName;
    }
    // The wheel never scrolls beyond the range.
    SCROLLINFO si = ScrollState(hWnd, SB_VERT);
    // The last reachable position is nMax - nPage + 1. Starting 5 short of it, a 15-pixel wheel
    // step down must stop there rather than overshoot.
    int nLast = si.nMax - static_cast<int>(si.nPage) + 1;
    SendMessage(hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, static_cast<unsigned>(nLast - 5)), 0);
    SendMessage(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(-120)), 0);
    EXPECT_EQ(Doc()->m_nScrollY, nLast);
}

// The subsystem view is opened through the block's window table. Closing it must clear the table
// entry but leave the block's inner document and its blocks in place, with nothing selected.
TEST_F(ViewWindowTest, ClosingASubsystemViewKeepsTheInnerDocument)
{
    OpenRoot(new CModelDoc);
    CBlockUnit* pSub = AddBlock(BLOCK_SUBSYSTEM, 50, 50);
    CModelDoc* pInner = pSub->m_pSubDoc;
    pInner->AddBlock(BLOCK_TEXT, 10, 10);
    OpenSubsystemView(pSub, m_hClient);
    ASSERT_NE(BlockWindowsOpen().View(pSub), nullptr);
    EXPECT_EQ(OuterOf(BlockWindowsOpen().View(pSub)->m_hWnd)->windowTitle().toStdString(), "Subsystem");
    HWND hInner = BlockWindowsOpen().View(pSub)->m_hWnd;

    // WM_CLOSE alone is enough: the window is destroyed and the table entry dropped during that
    // call.
    SendMessage(hInner, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hInner));
    EXPECT_EQ(BlockWindowsOpen().View(pSub), nullptr);
    EXPECT_EQ(pSub->m_pSubDoc, pInner);
    EXPECT_EQ(pInner->m_lBlockLst.size(), 1u);
    EXPECT_EQ(pInner->m_pBlockCurr, nullptr);
    EXPECT_EQ(pInner->m_lBlockLst.front()->m_bSelected, 0);
}

// ID_DELETE removes the selected subsystem. Its open view window must go with it.
TEST_F(ViewWindowTest, DeletingASubsystemClosesItsView)
{
    OpenRoot(new CModelDoc);
    CBlockUnit* pSub = AddBlock(BLOCK_SUBSYSTEM, 50, 50);
    OpenSubsystemView(pSub, m_hClient);
    HWND hInner = BlockWindowsOpen().View(pSub)->m_hWnd;
    Command(ID_DELETE);
    EXPECT_TRUE(Doc()->m_lBlockLst.empty());
    EXPECT_FALSE(IsWindow(hInner));
}

// The frame's message list, which a worker reaches by a synchronous send.
std::atomic<bool> g_bSending{false};
// Count of sends that returned, meaning the UI thread has handled each of them.
std::atomic<int> g_nDelivered{0};
HWND g_hMessageTarget = nullptr;

// Stands in for the AddMessage hook and ignores its arguments. It raises g_bSending, then blocks
// the calling worker in a synchronous send to the frame until the UI thread handles it.
void SendFromWorker(const char*, unsigned, unsigned, const char*)
{
    g_bSending = true;
    SendMessage(g_hMessageTarget, WM_NULL, 0, 0);
    g_nDelivered++;
}

// Resets the shared flags before installing the hook, so earlier tests cannot leave a stale
// "sending" state. The function block holds two declarations of the same variable.
void ViewWindowTest::OpenRootReportingFromWorker()
{
    g_hooks.AddMessage = SendFromWorker;
    g_hMessageTarget = m_frame.m_hWnd;
    g_bSending = false;
    g_nDelivered = 0;
    auto* pDoc = new CModelDoc;
    pDoc->AddBlock(BLOCK_FUNCTION, 20, 20);
    pDoc->m_pBlockCurr->m_sScript = "module [y] = Bad() { var a; var a; }";
    OpenRoot(pDoc);
}

// Polls for up to about one second (500 × 2 ms) until the worker is blocked in its send.
TEST_F(ViewWindowTest, ClosingTheRootViewDuringARunStopsItWithoutDeadlock)
{
    OpenRootReportingFromWorker();

    Command(ID_START);
    // The worker reports its run-time error and waits for the UI thread.
    for (int i = 0; i < 500 && !g_bSending; i++) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(g_bSending);
    HWND hWnd = View()->m_hWnd;
    // Destroying the view while the worker waits must stop the run. g_nDelivered of 1 shows the
    // pending send was served rather than left blocked.
    View()->OnDestroy(0, 0);
    EXPECT_FALSE(g_bRun);
    EXPECT_EQ(g_nDelivered, 1);
    EXPECT_EQ(m_frame.m_pRootView, nullptr);
    EXPECT_FALSE(IsWindow(hWnd));
}

// Click, double-click and release open the in-place name editor on the text block before the run
// starts.
TEST_F(ViewWindowTest, RenameDuringARunWaitsForTheCycleWhileServingItsReport)
{
    OpenRootReportingFromWorker();
    CBlockUnit* pNote = AddBlock(BLOCK_TEXT, 200, 200, 100, 60);
    Click(210, 210);
    SendMessage(View()->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(210, 210));
    Release(210, 210);
    ASSERT_NE(View()->m_hEdit, nullptr);
    SetWindowText(View()->m_hEdit, "renamed");

    Command(ID_START);
    // The worker is inside its cycle, waiting for the UI thread to take its report.
    for (int i = 0; i < 500 && !g_bSending; i++) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(g_bSending);
    // The click must first serve the worker's waiting report (delivered becomes 1) and only then
    // commit the edited name.
    Click(210, 210);  // commits the rename
    EXPECT_EQ(pNote->m_sName, "renamed");
    EXPECT_EQ(g_nDelivered, 1);
}

// Adds two text blocks; the one at 400 is added last, so it starts at the end of the list.
TEST_F(ViewWindowTest, ClickDuringARunWaitsForTheCycleAndRaisesTheBlock)
{
    OpenRootReportingFromWorker();
    CBlockUnit* pLower = AddBlock(BLOCK_TEXT, 200, 200, 100, 60);
    AddBlock(BLOCK_TEXT, 400, 200, 100, 60);

    Command(ID_START);
    // The worker is inside its cycle, waiting for the UI thread to take its report.
    for (int i = 0; i < 500 && !g_bSending; i++) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(g_bSending);
    // Clicking the lower block makes it current and moves it to the back of the block list, the
    // position drawn last.
    Click(210, 210);
    EXPECT_EQ(g_nDelivered, 1) << "the click came after the cycle";
    EXPECT_EQ(Doc()->m_pBlockCurr, pLower);
    EXPECT_EQ(Doc()->m_lBlockLst.back(), pLower) << "drawn on top";
}

// Without the reporting hook, the run is still active when the view gets WM_CLOSE, and closing
// must end it.
TEST_F(ViewWindowTest, ClosingTheRootViewEndsARunningSimulation)
{
    auto* pDoc = new CModelDoc;
    pDoc->AddBlock(BLOCK_FUNCTION, 20, 20);
    pDoc->m_pBlockCurr->m_sScript = "module [y] = Count() { y += 1; }";
    OpenRoot(pDoc);
    Command(ID_START);
    ASSERT_TRUE(g_bRun);
    SendMessage(View()->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(g_bRun);
    EXPECT_EQ(m_frame.m_pRootView, nullptr);
}

// The "threadsafe" style re-runs the test binary for the child process. The child must exit with
// code 255 and print the assertion for the null document.
TEST_F(ViewWindowTest, MissingDocumentIsAnAssertion)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            PrepareAssertionChild();
            CModelView view(&m_frame, nullptr);
        },
        testing::ExitedWithCode(255), "gui/windows/CModelView:[0-9]+:ASSERT:pDoc == NULL");
}

}  // namespace

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    // Registers itself as an event filter on the widget at construction, so only paints after this
    // point are counted.
    explicit PaintCounter(QWidget* pWidget) { pWidget->installEventFilter(this); }
    int m_nPaints = 0;

protected:
    // Returns false, so each paint still reaches the widget after being counted.
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint) m_nPaints++;
        return false;
    }
};

}  // namespace

// The compile marks an unconnected input deep inside: the subsystem's open
// view must show the outline without waiting for something else to repaint it.
TEST_F(ViewWindowTest, CompileRepaintsTheViewsOfNestedDocuments)
{
    // Builds a function block two subsystems deep whose input u has no connection, then opens
    // views for both subsystems.
    OpenRoot(new CModelDoc);
    CBlockUnit* pOuter = AddBlock(BLOCK_SUBSYSTEM, 50, 50);
    pOuter->m_pSubDoc->AddBlock(BLOCK_SUBSYSTEM, 10, 10);
    CBlockUnit* pInner = pOuter->m_pSubDoc->m_pBlockCurr;
    pInner->m_pSubDoc->AddBlock(BLOCK_FUNCTION, 10, 10);
    CBlockUnit* pFunction = pInner->m_pSubDoc->m_pBlockCurr;
    pFunction->m_sScript = "module [y] = Gain(u) { y = 2 * u; }";
    OpenSubsystemView(pOuter, m_hClient);
    OpenSubsystemView(pInner, m_hClient);
    // Pending paints from opening the views are processed before the counters are installed, so
    // only repaints caused by the compile are counted.
    QApplication::processEvents();
    PaintCounter outerPaints(BlockWindowsOpen().View(pOuter)->m_hWnd);
    PaintCounter innerPaints(BlockWindowsOpen().View(pInner)->m_hWnd);

    Command(ID_COMPILE);
    QApplication::processEvents();
    EXPECT_TRUE(pFunction->m_bError);
    EXPECT_GT(outerPaints.m_nPaints, 0);
    EXPECT_GT(innerPaints.m_nPaints, 0);
}

namespace {

std::vector<std::string> g_vRows;

// Formats a hook report as "block:line:column: text" so whole rows can be compared.
void RecordRow(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText)
{
    g_vRows.push_back(std::string(pBlock) + ":" + std::to_string(nLine) + ":" + std::to_string(nColumn) + ": " + pText);
}

}  // namespace

// A start the check refuses says why in the message list, at every depth,
// after the compile's own messages.
TEST_F(ViewWindowTest, RefusedStartNamesEveryUnconnectedInput)
{
    OpenRoot(new CModelDoc);
    AddBlock(BLOCK_FUNCTION, 20, 20)->m_sScript = "module [y] = Gain(u) { y = 2 * u; }";
    AddBlock(BLOCK_FUNCTION, 200, 20)->m_sScript = "module [y] = Bad() { y = ; }";
    CBlockUnit* pSub = AddBlock(BLOCK_SUBSYSTEM, 20, 200);
    pSub->m_sName = "Sub";
    pSub->m_pSubDoc->AddBlock(BLOCK_FUNCTION, 10, 10);
    pSub->m_pSubDoc->m_pBlockCurr->m_sScript = "module [z] = Lag(x, w) { z = x + w; }";
    g_vRows.clear();
    g_hooks.AddMessage = RecordRow;

    Command(ID_START);
    EXPECT_FALSE(g_bRun);
    // The check's rows go to the frame's list, which keeps where they lead.
    ASSERT_NE(m_frame.m_pMessageWnd, nullptr);
    // Each row is rendered with its path after "->". Nested blocks carry the subsystem prefix, as
    // in Sub/Lag, and inputs appear in declaration order.
    std::vector<std::string> vCheckRows;
    for (const Message& row : m_frame.m_pMessageWnd->m_vMessage)
        vCheckRows.push_back(row.m_sBlockName + ":" + std::to_string(row.m_nLine) + ":" + std::to_string(row.m_nColumn) +
                             ": " + row.m_sText + " -> " + row.m_place.sPath);
    EXPECT_EQ(vCheckRows, (std::vector<std::string>{"Gain:0:0: input 'u' is not connected -> Gain",
                                                    "Sub/Lag:0:0: input 'x' is not connected -> Sub/Lag",
                                                    "Sub/Lag:0:0: input 'w' is not connected -> Sub/Lag"}));
    // Only the compile's error goes through the hook; the unconnected-input rows appear only in
    // the frame's list.
    ASSERT_EQ(g_vRows.size(), 1u);
    EXPECT_NE(g_vRows.front().find(":1:26: Error: syntax error"), std::string::npos) << g_vRows.front();
}
