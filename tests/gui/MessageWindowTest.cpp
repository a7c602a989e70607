// The compiler message window: rows, layout with the frame, closing.
#include <gtest/gtest.h>

#include "FrameFixture.h"

namespace {

class MessageWindowTest : public FrameTest {
protected:
    CMessageWnd* Open()
    {
        StartFrame();
        Command(40033);
        return m_pFrame->m_pMessageWnd;
    }
};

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
    for (const Row& r : rows) m_pFrame->AddMessage(r.pBlock, r.nLine, r.nColumn, r.pText);
    ASSERT_EQ(ListView_GetItemCount(pWnd->m_hListView), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ListView_GetItemText(pWnd->m_hListView, i, 0), rows[i].pBlock) << i;
        EXPECT_EQ(ListView_GetItemText(pWnd->m_hListView, i, 1), std::to_string(rows[i].nLine)) << i;
        EXPECT_EQ(ListView_GetItemText(pWnd->m_hListView, i, 2), std::to_string(rows[i].nColumn)) << i;
        EXPECT_EQ(ListView_GetItemText(pWnd->m_hListView, i, 3), rows[i].pText) << i;
        EXPECT_EQ(pWnd->m_vMessage[i].m_sText, rows[i].pText) << i;
    }
}

TEST_F(MessageWindowTest, KeepsItsHeightAndTakesTheFullWidthAcrossFrameSizes)
{
    CMessageWnd* pWnd = Open();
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
        EXPECT_EQ(ListView_GetColumnWidth(pWnd->m_hListView, 3), rcClient.right - 200) << nWidth;
    }
}

TEST_F(MessageWindowTest, ATallerWindowTakesItsHeightFromTheDocumentArea)
{
    CMessageWnd* pWnd = Open();
    int nArea = Height(m_pFrame->m_hMDIClient) + Height(pWnd->m_hWnd);
    RECT rc;
    GetWindowRect(pWnd->m_hWnd, &rc);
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
    SendMessage(pWnd->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(m_pFrame->m_pMessageWnd, nullptr);
    EXPECT_EQ(Height(m_pFrame->m_hMDIClient), nShrunk + 200);

    m_pFrame->AddMessage("Plant", 2, 2, "second");
    ASSERT_NE(m_pFrame->m_pMessageWnd, nullptr);
    ASSERT_EQ(m_pFrame->m_pMessageWnd->m_vMessage.size(), 1u);
    EXPECT_EQ(m_pFrame->m_pMessageWnd->m_vMessage[0].m_sText, "second");
}

}  // namespace
