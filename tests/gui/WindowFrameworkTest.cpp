// Binding of window objects to windows and the messages they receive.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "WindowTestSupport.h"
#include "platform/CommandLine.h"

namespace {

// Style sets for child and top-level windows; both are created visible.
constexpr UINT kChildStyle = WS_CHILD | WS_VISIBLE;
constexpr UINT kTopStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

class FrameworkTest : public WindowTest {
protected:
    // Counts WM_PAINT among the messages the recorder has logged so far.
    static long Paints(const CRecorder& wnd)
    {
        const std::vector<UINT> v = wnd.Messages();
        return static_cast<long>(std::count(v.begin(), v.end(), WM_PAINT));
    }

    // Lets new windows be shown and painted, and painted again as the focus
    // moves, until a few rounds of events paint nothing more.
    static void SettlePaints(const std::vector<const CRecorder*>& vWindows)
    {
        auto All = [&] {
            long n = 0;
            for (const CRecorder* pWnd : vWindows) n += Paints(*pWnd);
            return n;
        };
        // Stops only after five rounds in a row add no paint. Each round processes events for up
        // to 10 ms and then sleeps 10 ms.
        for (int nQuiet = 0; nQuiet < 5;) {
            const long nBefore = All();
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            nQuiet = All() == nBefore ? nQuiet + 1 : 0;
        }
    }
};

// WM_NCCREATE is sent before the object is bound, so it is never recorded, and binding clears
// g_pWndNew.
TEST_F(FrameworkTest, CreationMessageIsTheFirstTheObjectReceives)
{
    CRecorder wnd;
    HWND hWnd = wnd.Create("Top", kTopStyle, 10, 10, 300, 200, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    EXPECT_EQ(wnd.m_hWnd, hWnd);
    ASSERT_FALSE(wnd.m_vReceived.empty());
    // The non-client creation comes earlier but finds no object yet.
    EXPECT_EQ(wnd.m_vReceived.front().nMsg, WM_CREATE);
    std::vector<UINT> vMsgs = wnd.Messages();
    EXPECT_EQ(std::count(vMsgs.begin(), vMsgs.end(), WM_NCCREATE), 0);
    EXPECT_EQ(g_pWndNew, nullptr);
}

// Constructing an object makes it the pending one in g_pWndNew. The next window created binds to
// whichever object is pending, here the second, no matter which object called Create.
TEST_F(FrameworkTest, SecondOfTwoObjectsBuiltBackToBackBindsToTheNextWindow)
{
    CRecorder first;
    CRecorder second;
    EXPECT_EQ(g_pWndNew, &second);
    HWND hWnd = first.Create("Bound to the second", kTopStyle, 0, 0, 100, 100, nullptr, nullptr);
    EXPECT_EQ(second.m_hWnd, hWnd);
    EXPECT_EQ(first.m_hWnd, nullptr);
    EXPECT_TRUE(first.m_vReceived.empty());
    ASSERT_FALSE(second.m_vReceived.empty());
    EXPECT_EQ(second.m_vReceived.front().nMsg, WM_CREATE);
}

// Every object joins g_lWndLst when constructed. Removal goes by object identity, so deleting pC
// leaves pA even though both have a null handle.
TEST_F(FrameworkTest, DestroyingAnObjectRemovesExactlyItsOwnEntry)
{
    size_t nBefore = g_lWndLst.size();
    auto* pA = new CRecorder;  // never bound
    auto* pB = new CRecorder;
    pB->Create("B", kTopStyle, 0, 0, 100, 100, nullptr, nullptr);
    auto* pC = new CRecorder;  // never bound either: same null handle as pA
    ASSERT_EQ(g_lWndLst.size(), nBefore + 3);

    // pC was the pending object, so deleting it also clears g_pWndNew.
    delete pC;
    EXPECT_EQ(g_lWndLst.size(), nBefore + 2);
    EXPECT_EQ(std::count(g_lWndLst.begin(), g_lWndLst.end(), pA), 1);
    EXPECT_EQ(std::count(g_lWndLst.begin(), g_lWndLst.end(), pB), 1);
    EXPECT_EQ(g_pWndNew, nullptr);

    HWND hB = pB->m_hWnd;
    delete pB;
    EXPECT_FALSE(IsWindow(hB));
    EXPECT_EQ(g_lWndLst.size(), nBefore + 1);
    delete pA;
    EXPECT_EQ(g_lWndLst.size(), nBefore);
}

// With m_hWnd cleared, the window's messages go to default processing, which destroys it on
// WM_CLOSE without the recorder seeing the message.
TEST_F(FrameworkTest, WindowWithoutObjectGetsDefaultHandling)
{
    CRecorder wnd;
    HWND hWnd = wnd.Create("Closes by default", kTopStyle, 0, 0, 100, 100, nullptr, nullptr);
    wnd.m_hWnd = nullptr;  // unbound: nobody answers for the window any more
    SendMessage(hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_TRUE(wnd.Last(WM_CLOSE) == nullptr);
}

// The child is created with id 7 and deletes itself on WM_DESTROY; the frame object lives on the
// stack and stays registered.
TEST_F(FrameworkTest, DestroyingAParentDestroysItsChildObjectsAfterIt)
{
    CRecorder frame;
    HWND hFrame = frame.Create("Frame", kTopStyle, 0, 0, 400, 300, nullptr, nullptr);
    auto* pChild = new CRecorder;
    pChild->m_bDeleteOnDestroy = true;
    HWND hChild = pChild->Create("Child", kChildStyle, 0, 0, 50, 50, hFrame, reinterpret_cast<HMENU>(7));
    ASSERT_EQ(pChild->m_hWnd, hChild);
    EXPECT_EQ(GetParent(hChild), hFrame);
    size_t nBefore = g_lWndLst.size();

    SendMessage(hFrame, WM_CLOSE, 0, 0);  // the close box: default handling destroys
    EXPECT_FALSE(IsWindow(hFrame));
    EXPECT_FALSE(IsWindow(hChild));
    EXPECT_NE(frame.Last(WM_DESTROY), nullptr);
    // Only the child's entry disappears, because the frame object outlives its window.
    EXPECT_EQ(g_lWndLst.size(), nBefore - 1);  // the child deleted itself
}

// Each Qt event must arrive as the matching message. The MK_ flags reflect the buttons held after
// the event, so a release carries 0. x is in the low word and y in the high word, and a key's
// lParam is 1.
TEST_F(FrameworkTest, InputEventsArriveAsMessagesWithPackedParameters)
{
    CRecorder wnd;
    HWND hWnd = wnd.Create("Input", kTopStyle, 0, 0, 300, 200, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    const QPointF pt(12, 34);
    struct Case {
        const char* pName;
        QEvent* pEvent;
        UINT nMsg;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {"left press with Ctrl",
         new QMouseEvent(QEvent::MouseButtonPress, pt, hWnd->mapToGlobal(pt), Qt::LeftButton, Qt::LeftButton,
                         Qt::ControlModifier),
         WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(12, 34)},
        {"left release", new QMouseEvent(QEvent::MouseButtonRelease, pt, hWnd->mapToGlobal(pt), Qt::LeftButton,
                                         Qt::NoButton, Qt::NoModifier),
         WM_LBUTTONUP, 0, MAKELPARAM(12, 34)},
        {"double-click", new QMouseEvent(QEvent::MouseButtonDblClick, pt, hWnd->mapToGlobal(pt), Qt::LeftButton,
                                         Qt::LeftButton, Qt::NoModifier),
         WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(12, 34)},
        {"right press", new QMouseEvent(QEvent::MouseButtonPress, pt, hWnd->mapToGlobal(pt), Qt::RightButton,
                                        Qt::RightButton, Qt::NoModifier),
         WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(12, 34)},
        {"move with left held", new QMouseEvent(QEvent::MouseMove, QPointF(5, 6), hWnd->mapToGlobal(QPointF(5, 6)),
                                                Qt::NoButton, Qt::LeftButton, Qt::NoModifier),
         WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 6)},
        {"F5", new QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier), WM_KEYDOWN, VK_F5, 1},
        {"Delete", new QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier), WM_KEYDOWN, VK_DELETE, 1},
        {"Ctrl+C", new QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier), WM_KEYDOWN, 'C', 1},
    };
    for (const Case& c : cases) {
        QApplication::sendEvent(hWnd, c.pEvent);
        // Each case is judged by the newest message received; the event was allocated with new and
        // is deleted after the check.
        const Received* pGot = wnd.m_vReceived.empty() ? nullptr : &wnd.m_vReceived.back();
        ASSERT_NE(pGot, nullptr) << c.pName;
        EXPECT_EQ(pGot->nMsg, c.nMsg) << c.pName;
        EXPECT_EQ(pGot->wParam, c.wParam) << c.pName;
        EXPECT_EQ(pGot->lParam, c.lParam) << c.pName;
        delete c.pEvent;
    }
    // The high bit of GetKeyState is set while the key counts as down.
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);  // as of the last key message, Ctrl+C
}

// The wheel delta must keep its sign, so -120 reads back as -120, not as an unsigned 16-bit value.
TEST_F(FrameworkTest, WheelDeltaIsSignedInTheHighWord)
{
    CRecorder wnd;
    HWND hWnd = wnd.Create("Wheel", kTopStyle, 0, 0, 300, 200, nullptr, nullptr);
    for (int nDelta : {120, -120}) {
        QWheelEvent wheel(QPointF(3, 4), hWnd->mapToGlobal(QPointF(3, 4)), QPoint(), QPoint(0, nDelta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(hWnd, &wheel);
        const Received* pGot = wnd.Last(WM_MOUSEWHEEL);
        ASSERT_NE(pGot, nullptr);
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(pGot->wParam), nDelta);
    }
}

TEST_F(FrameworkTest, SizeMessageCarriesClientSizeAndType)
{
    CRecorder wnd;
    HWND hWnd = wnd.Create("Sized", kTopStyle, 0, 0, 300, 200, nullptr, nullptr);
    // Messages from showing the window are drained and cleared, so Last(WM_SIZE) comes from the
    // resize.
    QApplication::processEvents();
    wnd.m_vReceived.clear();
    hWnd->window()->resize(420, 310);
    QApplication::processEvents();
    const Received* pSize = wnd.Last(WM_SIZE);
    ASSERT_NE(pSize, nullptr);
    EXPECT_EQ(pSize->wParam, SIZE_RESTORED);
    RECT rc;
    GetClientRect(hWnd, &rc);
    EXPECT_EQ(LOWORD(pSize->lParam), static_cast<unsigned>(rc.right));
    EXPECT_EQ(HIWORD(pSize->lParam), static_cast<unsigned>(rc.bottom));
    EXPECT_GT(rc.right, 0);
}

// Paints the whole client area red through the paint device context.
class CRedPainter : public CRecorder {
public:
    // Records any erase. On WM_PAINT it notes whether an erase came first, then fills from the
    // origin to the paint rectangle's right and bottom; every other message goes to the recorder.
    LRESULT MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (nMessage == WM_ERASEBKGND) m_bErased = true;
        if (nMessage != WM_PAINT) return CRecorder::MsgProc(nMessage, wParam, lParam);
        m_bErasedBeforePaint = m_bErased;
        PAINTSTRUCT ps;
        HDC hDC = BeginPaint(m_hWnd, &ps);
        // A device context may have no painter, and then nothing is drawn.
        if (hDC->pPainter) hDC->pPainter->fillRect(0, 0, ps.rcPaint.right, ps.rcPaint.bottom, Qt::red);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    bool m_bErased = false;
    bool m_bErasedBeforePaint = false;
};

// m_bErased is reset after the first show, so the flag reflects only the erase for this
// invalidation.
TEST_F(FrameworkTest, PaintDrawsThroughThePaintDeviceContextAndOverlayFollows)
{
    CRedPainter wnd;
    HWND hWnd = wnd.Create("Paint", kTopStyle, 0, 0, 120, 80, nullptr, nullptr);
    QApplication::processEvents();  // the window is shown
    wnd.m_bErased = false;
    InvalidateRect(hWnd, nullptr, TRUE);
    // UpdateWindow paints at once, so the erase order and the pixel can be checked without
    // processing events.
    UpdateWindow(hWnd);
    EXPECT_TRUE(wnd.m_bErasedBeforePaint);
    EXPECT_EQ(hWnd->grab().toImage().pixelColor(10, 10), QColor(Qt::red));

    // Drawing outside a paint lands on the overlay until the next invalidation.
    HDC hDC = GetDC(hWnd);
    // DrawFocusRect on a context from GetDC draws outside any paint, so the corner pixel no longer
    // shows the red fill.
    RECT rcFocus{0, 0, 40, 40};
    DrawFocusRect(hDC, &rcFocus);
    ReleaseDC(hWnd, hDC);
    EXPECT_NE(hWnd->grab().toImage().pixelColor(0, 0), QColor(Qt::red));
    InvalidateRect(hWnd, nullptr, TRUE);
    EXPECT_EQ(hWnd->grab().toImage().pixelColor(0, 0), QColor(Qt::red));
}

// SetScrollInfo clamps the position to [0, nMax - nPage + 1] and returns it. With 300 and 100, 290
// becomes 201. With 50 and 100, the bound is -49, so 30 drops to 0.
TEST_F(FrameworkTest, ScrollPositionStaysWithinRangeLessPage)
{
    CRecorder wnd;
    HWND hWnd = wnd.Create("Scroll", kTopStyle, 0, 0, 200, 200, nullptr, nullptr);
    struct Case {
        const char* pName;
        int nMax;
        UINT nPage;
        int nPos;
        int nExpected;
    } cases[] = {
        {"inside", 300, 100, 50, 50},
        {"beyond the last page", 300, 100, 290, 201},
        {"negative", 300, 100, -15, 0},
        {"page larger than range", 50, 100, 30, 0},
    };
    for (const Case& c : cases) {
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        si.nMax = c.nMax;
        si.nPage = c.nPage;
        si.nPos = c.nPos;
        EXPECT_EQ(SetScrollInfo(hWnd, SB_VERT, &si, TRUE), c.nExpected) << c.pName;
        SCROLLINFO got;
        got.fMask = SIF_POS;
        GetScrollInfo(hWnd, SB_VERT, &got);
        EXPECT_EQ(got.nPos, c.nExpected) << c.pName;
    }
}

// The top window must hold exactly two scroll bars, and neither may open a context menu.
TEST_F(FrameworkTest, ScrollBarsOfferNoMenuOfTheirOwn)
{
    CRecorder wnd;
    HWND hWnd = wnd.Create("Scroll", kTopStyle, 0, 0, 200, 200, nullptr, nullptr);
    const QList<QScrollBar*> vBars = hWnd->window()->findChildren<QScrollBar*>();
    ASSERT_EQ(vBars.size(), 2);
    for (QScrollBar* pBar : vBars) EXPECT_EQ(pBar->contextMenuPolicy(), Qt::NoContextMenu) << pBar->orientation();
}

// Needs the toolkit's translations. An EDIT child is a QLineEdit, and its standard menu items must
// be translated.
TEST_F(FrameworkTest, AnEditFieldsOwnMenuSpeaksTheProgramsLanguage)
{
    ASSERT_TRUE(LoadToolkitTranslations()) << "the toolkit's Chinese translations are not installed";
    CRecorder wnd;
    HWND hWnd = wnd.Create("Edit", kTopStyle, 0, 0, 200, 200, nullptr, nullptr);
    HWND hEdit = CreateWindowEx(0, "EDIT", "1.5", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 100, 20, hWnd,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
    auto* pLine = qobject_cast<QLineEdit*>(hEdit);
    ASSERT_NE(pLine, nullptr);
    std::unique_ptr<QMenu> pMenu(pLine->createStandardContextMenu());
    for (QAction* pItem : pMenu->actions()) {
        if (pItem->isSeparator()) continue;
        // Strips the shortcut after the tab and the mnemonic ampersand. A run of three or more
        // Latin letters then counts as untranslated text.
        const QString sText = pItem->text().section('\t', 0, 0).remove('&');
        EXPECT_FALSE(sText.contains(QRegularExpression("[A-Za-z]{3,}"))) << sText.toStdString();
    }
}

// With every coordinate CW_USEDEFAULT on a screen smaller than 1024×768, the window must lie
// inside the available area and be at least half its width and height.
TEST_F(FrameworkTest, ATopLevelWindowThePlatformPlacesFitsTheScreensFreeArea)
{
    CRecorder wnd;
    HWND hWnd = wnd.Create("Placed", kTopStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                           nullptr);
    const QRect rcFree = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(rcFree.width() < 1024 || rcFree.height() < 768) << "the screen must be smaller than the default size";
    RECT rc;
    GetWindowRect(hWnd, &rc);
    // QRect built from two points includes both corners, so the exclusive right and bottom are
    // reduced by one.
    EXPECT_TRUE(rcFree.contains(QRect(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1))))
        << rc.left << "," << rc.top << " " << rc.right << "," << rc.bottom;
    EXPECT_GE(rc.right - rc.left, rcFree.width() / 2);
    EXPECT_GE(rc.bottom - rc.top, rcFree.height() / 2);
}

// Timer id 0 must still arrive as wParam 0. Polling stops after 200 rounds or at the first
// WM_TIMER.
TEST_F(FrameworkTest, TimerDeliversItsIdUntilKilled)
{
    CRecorder wnd;
    HWND hWnd = wnd.Create("Timer", kTopStyle, 0, 0, 100, 100, nullptr, nullptr);
    SetTimer(hWnd, 0, 5, nullptr);
    for (int i = 0; i < 200 && !wnd.Last(WM_TIMER); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(wnd.Last(WM_TIMER), nullptr);
    EXPECT_EQ(wnd.Last(WM_TIMER)->wParam, 0u);
    EXPECT_TRUE(KillTimer(hWnd, 0));
    // The first KillTimer removes the timer; a second call finds none and fails.
    EXPECT_FALSE(KillTimer(hWnd, 0));
}

// A worker thread invalidates both windows 1000 times before the UI thread runs. The requests must
// merge into one paint per window, and none may happen on the worker.
TEST_F(FrameworkTest, RepaintsAskedForByAnotherThreadAreDoneTogether)
{
    CRecorder a;  // an object binds to the next window created
    HWND hA = a.Create("A", kTopStyle, 0, 0, 100, 100, nullptr, nullptr);
    CRecorder b;
    HWND hB = b.Create("B", kTopStyle, 120, 0, 100, 100, nullptr, nullptr);
    SettlePaints({&a, &b});
    const auto nA = Paints(a), nB = Paints(b);
    // Asked for faster than any screen shows them, all before the UI thread looks.
    std::thread worker([&] {
        for (int i = 0; i < 1000; i++) {
            InvalidateRect(hA, nullptr, TRUE);
            InvalidateRect(hB, nullptr, TRUE);
        }
    });
    worker.join();
    EXPECT_EQ(Paints(a), nA);  // nothing is painted off the UI thread
    // Processes events until both windows have painted, or gives up after 200 rounds.
    for (int i = 0; i < 200 && (Paints(a) == nA || Paints(b) == nB); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more round lets any extra paint show up, so "exactly one" is checked after the queue is
    // empty.
    QApplication::processEvents();
    EXPECT_EQ(Paints(a), nA + 1);
    EXPECT_EQ(Paints(b), nB + 1);
}

// A feeder invalidates nonstop for 400 ms while the UI thread processes events, so paints are
// limited only by the rate cap.
TEST_F(FrameworkTest, RepaintsAskedForWithoutPauseByAnotherThreadComeAtMost25ASecond)
{
    CRecorder wnd;
    HWND hWnd = wnd.Create("Fed", kTopStyle, 0, 0, 100, 100, nullptr, nullptr);
    SettlePaints({&wnd});
    const long nBefore = Paints(wnd);
    std::atomic<bool> bFeeding{true};
    std::thread feeder([&] {
        while (bFeeding) InvalidateRect(hWnd, nullptr, TRUE);
    });
    using namespace std::chrono;
    const steady_clock::time_point tStart = steady_clock::now();
    while (steady_clock::now() - tStart < milliseconds(400)) QApplication::processEvents(QEventLoop::AllEvents, 5);
    bFeeding = false;
    feeder.join();
    const long nElapsedMs = static_cast<long>(duration_cast<milliseconds>(steady_clock::now() - tStart).count());
    const long nPaints = Paints(wnd) - nBefore;
    EXPECT_GE(nPaints, 1);
    // One paint per 40 ms plus one: about 400 ms elapsed allows at most 11.
    EXPECT_LE(nPaints, nElapsedMs / 40 + 1) << "in " << nElapsedMs << " ms";
}

}  // namespace
