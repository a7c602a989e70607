// The compiler message window: rows, layout with the frame, closing.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <set>

#include "FrameFixture.h"

namespace {

// Fixture on FrameTest: every test starts a frame through Open and then inspects the message
// window that the frame holds.
class MessageWindowTest : public FrameTest {
protected:
    // Starts the frame, sends the frame command and returns the pointer the frame keeps. Only
    // RowsAreShownVerbatimInArrivalOrder asserts that the pointer is non-null; the other tests
    // dereference it directly.
    CMessageWnd* Open()
    {
        StartFrame();
        Command(40033);
        return m_pFrame->m_pMessageWnd;
    }

    // Gives screen coordinates of the whole window, caption and border included; every edge and
    // box position in these tests is an offset from this rectangle.
    RECT WindowRect(HWND hWnd)
    {
        RECT rc;
        GetWindowRect(hWnd, &rc);
        return rc;
    }

    // A left-button drag by the pointer, between two screen points, delivered
    // to whatever part of the frame's window lies under the press.
    void Drag(QPoint ptFrom, QPoint ptTo)
    {
        // The target is looked up from the top-level widget, so the events reach the child that
        // really lies under the press, not necessarily the message window.
        QWidget* pTop = m_pFrame->m_hWnd->window();
        QWidget* pTarget = pTop->childAt(pTop->mapFromGlobal(ptFrom));
        ASSERT_NE(pTarget, nullptr);
        // Each event carries the point in the target's own coordinates and globally. The button
        // argument is the one that changed and buttons is what stays held afterwards, so moves
        // pass NoButton with LeftButton held.
        auto send = [pTarget](QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, pTarget->mapFromGlobal(QPointF(pt)), QPointF(pt), button, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(pTarget, &event);
        };
        send(QEvent::MouseButtonPress, ptFrom, Qt::LeftButton, Qt::LeftButton);
        // The midpoint gives drag handling an intermediate position: from (500, 300) to (500, 240)
        // the pointer passes (500, 270).
        send(QEvent::MouseMove, (ptFrom + ptTo) / 2, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, ptTo, Qt::NoButton, Qt::LeftButton);
        // With ptFrom equal to ptTo, the press and release make a plain click, which the close-box
        // and caption-box tests rely on.
        send(QEvent::MouseButtonRelease, ptTo, Qt::LeftButton, Qt::NoButton);
    }
};

TEST_F(MessageWindowTest, CaptionAndBorderAnswerTheHitTestOnlyWhereTheWindowIsMeantToBeHandled)
{
    CMessageWnd* pWnd = Open();
    EXPECT_EQ(GetWindowTextString(pWnd->m_hWnd), "Message");
    const RECT rc = WindowRect(pWnd->m_hWnd);
    const int xMid = (rc.left + rc.right) / 2, yMid = (rc.top + rc.bottom) / 2;
    struct Case {
        const char* pWhere;
        int x, y;
        // nDefault is what the default window procedure answers for the point and nWindow what the
        // window's own handler answers. Where they differ, the window overrides the default; for
        // example, the caption answers HTNOWHERE so it cannot be grabbed.
        LRESULT nDefault, nWindow;
    } cases[] = {
        {"top edge", xMid, rc.top + 1, HTTOP, HTTOP},
        {"caption", xMid, rc.top + 12, HTCAPTION, HTNOWHERE},
        {"close box", rc.right - 12, rc.top + 12, HTCLOSE, HTCLOSE},
        {"maximise box", rc.right - 12 - 18, rc.top + 12, HTMAXBUTTON, HTMAXBUTTON},
        {"minimise box", rc.right - 12 - 36, rc.top + 12, HTMINBUTTON, HTMINBUTTON},
        {"left edge", rc.left + 1, yMid, HTLEFT, HTNOWHERE},
        {"right edge", rc.right - 2, yMid, HTRIGHT, HTNOWHERE},
        {"bottom edge", xMid, rc.bottom - 2, HTBOTTOM, HTNOWHERE},
        {"top-left corner", rc.left + 1, rc.top + 1, HTTOPLEFT, HTNOWHERE},
        {"bottom-right corner", rc.right - 2, rc.bottom - 2, HTBOTTOMRIGHT, HTNOWHERE},
        {"client", xMid, yMid, HTCLIENT, HTCLIENT},
    };
    // The boxes sit 12, 30 and 48 pixels left of the right edge, 18 apart, the same spacing the
    // click lambda in the caption-box test uses.
    for (const Case& c : cases) {
        LPARAM lParam = MAKELPARAM(c.x, c.y);
        EXPECT_EQ(DefWindowProc(pWnd->m_hWnd, WM_NCHITTEST, 0, lParam), c.nDefault) << c.pWhere;
        EXPECT_EQ(SendMessage(pWnd->m_hWnd, WM_NCHITTEST, 0, lParam), c.nWindow) << c.pWhere;
    }
    RECT rcClient;
    GetClientRect(pWnd->m_hWnd, &rcClient);
    // The client top is 0, so bottom is the client height, and it must fall more than 18 pixels
    // short of the window height.
    EXPECT_LT(rcClient.bottom, rc.bottom - rc.top - 18);  // the caption bar takes its share

    // The caption is drawn: its bar holds more than one colour where the title runs.
    QWidget* pTop = m_pFrame->m_hWnd->window();
    QImage img = pTop->grab().toImage();
    QPoint ptBar = pTop->mapFromGlobal(QPoint(rc.left + 6, rc.top + 6));
    std::set<QRgb> colours;
    // Samples a 60 by 12 pixel block starting 6 pixels in from the window's top-left corner; an
    // undrawn bar would give exactly one colour.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 60; ++x) colours.insert(img.pixel(ptBar + QPoint(x, y)));
    EXPECT_GT(colours.size(), 1u);
}

TEST_F(MessageWindowTest, DraggingTheTopEdgeChangesTheHeightAndTheFrameKeepsIt)
{
    CMessageWnd* pWnd = Open();
    // The height of the document area plus that of the message window; the tests check that this
    // total is kept whenever the window's height changes.
    const int nArea = Height(m_pFrame->m_hMDIClient) + Height(pWnd->m_hWnd);
    const RECT rc = WindowRect(pWnd->m_hWnd);
    const int xMid = (rc.left + rc.right) / 2;
    // Drags the top edge up by 60 pixels. The expected 260 is the 200-pixel opening height plus
    // those 60, with the bottom edge staying put.
    Drag(QPoint(xMid, rc.top + 1), QPoint(xMid, rc.top - 59));
    EXPECT_EQ(Height(pWnd->m_hWnd), 260);
    EXPECT_EQ(WindowRect(pWnd->m_hWnd).bottom, rc.bottom);
    EXPECT_EQ(Height(m_pFrame->m_hMDIClient), nArea - 260);

    // Resizing the frame must keep the dragged height rather than returning to 200.
    MoveWindow(m_pFrame->m_hWnd, 0, 0, 900, 700, TRUE);
    EXPECT_EQ(Height(pWnd->m_hWnd), 260);
    EXPECT_EQ(WindowRect(pWnd->m_hWnd).top, WindowRect(m_pFrame->m_hMDIClient).bottom);

    const RECT rcTall = WindowRect(pWnd->m_hWnd);
    // Drags far past the bottom edge; the height must stay positive and the bottom must not move.
    Drag(QPoint(xMid, rcTall.top + 1), QPoint(xMid, rcTall.top + 10000));  // never below its own frame
    EXPECT_GT(Height(pWnd->m_hWnd), 0);
    EXPECT_EQ(WindowRect(pWnd->m_hWnd).bottom, rcTall.bottom);
}

TEST_F(MessageWindowTest, TheCaptionDoesNotMoveItButItsCloseBoxClosesIt)
{
    CMessageWnd* pWnd = Open();
    const RECT rc = WindowRect(pWnd->m_hWnd);
    const int xMid = (rc.left + rc.right) / 2;
    // The caption and left-edge drags answer HTNOWHERE above, so neither may move or resize the
    // window.
    Drag(QPoint(xMid, rc.top + 12), QPoint(xMid - 30, rc.top - 40));
    Drag(QPoint(rc.left + 1, rc.top + 100), QPoint(rc.left + 60, rc.top + 100));  // left edge
    const RECT rcAfter = WindowRect(pWnd->m_hWnd);
    EXPECT_EQ(rcAfter.top, rc.top);
    EXPECT_EQ(rcAfter.left, rc.left);
    EXPECT_EQ(rcAfter.right, rc.right);

    const int nShrunk = Height(m_pFrame->m_hMDIClient);
    // A zero-length drag on the close box is a click.
    Drag(QPoint(rc.right - 12, rc.top + 12), QPoint(rc.right - 12, rc.top + 12));
    EXPECT_EQ(m_pFrame->m_pMessageWnd, nullptr);
    // Closing hands the window's 200 pixels back to the document area.
    EXPECT_EQ(Height(m_pFrame->m_hMDIClient), nShrunk + 200);
}

TEST_F(MessageWindowTest, CaptionBoxesMinimiseAndMaximiseItAndTheSameBoxRestoresIt)
{
    CMessageWnd* pWnd = Open();
    const int nArea = Height(m_pFrame->m_hMDIClient) + Height(pWnd->m_hWnd);
    // Slot 0 is the close box, 1 the maximise box and 2 the minimise box, 18 pixels apart from 12
    // pixels inside the right edge.
    auto click = [this, pWnd](int nSlot) {
        const RECT rc = WindowRect(pWnd->m_hWnd);
        const QPoint pt(rc.right - 12 - 18 * nSlot, rc.top + 12);
        Drag(pt, pt);
    };
    struct Case {
        const char* pBox;
        int nSlot;
        int nHeight;
    } cases[] = {
        {"minimise", 2, 2 * 4 + 18},  // only the caption bar is left
        {"maximise", 1, nArea},       // the whole document area
    };
    // Each box is clicked twice: the first click changes the height and the second, on the same
    // box, restores 200. The document area takes the rest of nArea both times.
    for (const Case& c : cases) {
        click(c.nSlot);
        EXPECT_EQ(Height(pWnd->m_hWnd), c.nHeight) << c.pBox;
        EXPECT_EQ(Height(m_pFrame->m_hMDIClient), nArea - c.nHeight) << c.pBox;
        EXPECT_EQ(WindowRect(pWnd->m_hWnd).top, WindowRect(m_pFrame->m_hMDIClient).bottom) << c.pBox;
        click(c.nSlot);
        EXPECT_EQ(Height(pWnd->m_hWnd), 200) << c.pBox;
        EXPECT_EQ(Height(m_pFrame->m_hMDIClient), nArea - 200) << c.pBox;
    }
}

TEST_F(MessageWindowTest, RowsAreShownVerbatimInArrivalOrder)
{
    CMessageWnd* pWnd = Open();
    ASSERT_NE(pWnd, nullptr);
    pWnd->ClrMessage();  // on an empty list: nothing happens
    EXPECT_EQ(ListView_GetItemCount(pWnd->m_hListView), 0);
    struct Row {
        const char* pBlock;
        unsigned nLine, nColumn;
        const char* pText;
    } rows[] = {
        {"PID", 12, 4, "Error: syntax error\n"},
        {" Plant ", 0, 0, "two\nlines"},
        {"", 4294967295u, 1, ""},
    };
    // Rows go in through the frame's AddMessage, not through the window.
    for (const Row& r : rows) m_pFrame->AddMessage(r.pBlock, r.nLine, r.nColumn, r.pText);
    ASSERT_EQ(ListView_GetItemCount(pWnd->m_hListView), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ListView_GetItemText(pWnd->m_hListView, i, 0), rows[i].pBlock) << i;
        // std::to_string of 4294967295u gives "4294967295", so the line column must show the value
        // unsigned.
        EXPECT_EQ(ListView_GetItemText(pWnd->m_hListView, i, 1), std::to_string(rows[i].nLine)) << i;
        EXPECT_EQ(ListView_GetItemText(pWnd->m_hListView, i, 2), std::to_string(rows[i].nColumn)) << i;
        // The text must match exactly, embedded and trailing newlines included; the columns are
        // block, line, column and text.
        EXPECT_EQ(ListView_GetItemText(pWnd->m_hListView, i, 3), rows[i].pText) << i;
        EXPECT_EQ(pWnd->m_vMessage[i].m_sText, rows[i].pText) << i;
    }
}

TEST_F(MessageWindowTest, KeepsItsHeightAndTakesTheFullWidthAcrossFrameSizes)
{
    CMessageWnd* pWnd = Open();
    // The third size is smaller than the first two, so shrinking is covered as well as growing.
    for (auto [nWidth, nHeight] : {std::pair{800, 600}, {1000, 700}, {640, 480}}) {
        MoveWindow(m_pFrame->m_hWnd, 0, 0, nWidth, nHeight, TRUE);
        RECT rcFrame, rcWnd, rcClient, rcMdi;
        GetClientRect(m_pFrame->m_hWnd, &rcFrame);
        GetWindowRect(pWnd->m_hWnd, &rcWnd);
        GetWindowRect(m_pFrame->m_hMDIClient, &rcMdi);
        GetClientRect(pWnd->m_hWnd, &rcClient);
        EXPECT_EQ(rcWnd.bottom - rcWnd.top, 200) << nWidth;
        EXPECT_EQ(rcWnd.right - rcWnd.left, rcFrame.right) << nWidth;
        EXPECT_EQ(rcWnd.top, rcMdi.bottom) << nWidth;  // right below the document area
        // The text column gets the client width less 200, the share the three other columns leave.
        EXPECT_EQ(ListView_GetColumnWidth(pWnd->m_hListView, 3), rcClient.right - 200) << nWidth;
        // The last column ends where the list does: nothing to scroll sideways.
        auto* pList = qobject_cast<QTableWidget*>(pWnd->m_hListView);
        // Lets the table finish laying out before its header length and scroll bar are read.
        QApplication::processEvents();
        EXPECT_EQ(pList->horizontalHeader()->length(), pList->viewport()->width()) << nWidth;
        EXPECT_FALSE(pList->horizontalScrollBar()->isVisible()) << nWidth;
    }
}

TEST_F(MessageWindowTest, ATallerWindowTakesItsHeightFromTheDocumentArea)
{
    CMessageWnd* pWnd = Open();
    int nArea = Height(m_pFrame->m_hMDIClient) + Height(pWnd->m_hWnd);
    RECT rc;
    GetWindowRect(pWnd->m_hWnd, &rc);
    // Converts the window's top into frame client coordinates so MoveWindow can place it 50 pixels
    // higher at a height of 250.
    POINT pt{rc.left, rc.top};
    ScreenToClient(m_pFrame->m_hWnd, &pt);
    MoveWindow(pWnd->m_hWnd, 0, pt.y - 50, rc.right - rc.left, 250, TRUE);  // top edge dragged up
    EXPECT_EQ(Height(pWnd->m_hWnd), 250);
    EXPECT_EQ(Height(m_pFrame->m_hMDIClient), nArea - 250);
}

TEST_F(MessageWindowTest, ClosingGivesTheSpaceBackAndReopeningStartsEmpty)
{
    CMessageWnd* pWnd = Open();
    int nShrunk = Height(m_pFrame->m_hMDIClient);
    m_pFrame->AddMessage("PID", 1, 1, "first");
    // WM_CLOSE must act as the close box does: the pointer is cleared and the space is given back.
    SendMessage(pWnd->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(m_pFrame->m_pMessageWnd, nullptr);
    EXPECT_EQ(Height(m_pFrame->m_hMDIClient), nShrunk + 200);

    // Adding a row after closing makes the frame hold a window again, and the row added before
    // closing is gone.
    m_pFrame->AddMessage("Plant", 2, 2, "second");
    ASSERT_NE(m_pFrame->m_pMessageWnd, nullptr);
    ASSERT_EQ(m_pFrame->m_pMessageWnd->m_vMessage.size(), 1u);
    EXPECT_EQ(m_pFrame->m_pMessageWnd->m_vMessage[0].m_sText, "second");
}

}  // namespace
