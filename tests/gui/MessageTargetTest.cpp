// Where a double-click on a message row leads, and what the script editor
// shows of where its caret is.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTableWidget>
#include <QTextEdit>

#include "FrameFixture.h"
#include "model/CLinkUnit.h"
#include "model/CVariable.h"
#include "windows/BlockWindowTable.h"
#include "windows/BlockWindows.h"
#include "windows/CSourceEditor.h"
#include "windows/Commands.h"

namespace {

class MessageTargetTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        StartFrame();
        Command(ID_FILE_NEW);
    }

    static CBlockUnit* AddFunction(CModelDoc& doc, int x, int y, const std::string& sScript)
    {
        doc.AddBlock(BLOCK_FUNCTION, x, y);
        doc.m_pBlockCurr->m_sScript = sScript;
        doc.m_pBlockCurr->Compile();
        return doc.m_pBlockCurr;
    }

    // A link from the port to a point left of it, where nothing is.
    static CLinkUnit* DanglingLink(CModelDoc& doc, const CVariable* pPort)
    {
        doc.Update();
        doc.AddLink(pPort->m_nPortX, pPort->m_nPortY);
        doc.AddCurrLinkPoint(pPort->m_nPortX - 60, pPort->m_nPortY);
        return doc.m_pLinkCurr;
    }

    // The first row whose text holds sText and, unless it is null, whose
    // block column reads pBlock; -1 for none.
    int Row(const char* pBlock, const std::string& sText)
    {
        const std::vector<Message>& vRows = m_pFrame->m_pMessageWnd->m_vMessage;
        for (size_t i = 0; i < vRows.size(); ++i)
            if ((!pBlock || vRows[i].m_sBlockName == pBlock) && vRows[i].m_sText.find(sText) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

    // As the user does it: a press, a release and a double-click on the row.
    void DoubleClick(int nRow)
    {
        auto* pList = qobject_cast<QTableWidget*>(m_pFrame->m_pMessageWnd->m_hListView);
        ASSERT_NE(pList, nullptr);
        ASSERT_GE(nRow, 0);
        pList->scrollToItem(pList->item(nRow, 3));
        const QPointF pt = pList->visualItemRect(pList->item(nRow, 3)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            const bool bDown = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, pt, pList->viewport()->mapToGlobal(pt), Qt::LeftButton,
                              bDown ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(pList->viewport(), &event);
        }
    }

    std::string EditorPlace() { return StatusBar_GetText(m_pFrame->m_hStatusBar, 1); }
};

// The error lies far down, out of the editor's first view.
TEST_F(MessageTargetTest, AScriptErrorRowOpensTheEditorAtItsLineAndColumn)
{
    std::string sScript = "module [y] = Bad(u)\r\n{\r\n";
    for (int i = 0; i < 60; ++i) sScript += "  // filler\r\n";
    sScript += "  y = u + ;\r\n}";
    CBlockUnit* pBad = AddFunction(*RootDoc(), 40, 40, sScript);
    Command(ID_COMPILE);
    const int nRow = Row(nullptr, "syntax error");
    ASSERT_GE(nRow, 0);
    const Message message = m_pFrame->m_pMessageWnd->m_vMessage[nRow];
    ASSERT_EQ(message.m_nLine, 63u);

    DoubleClick(nRow);
    CSourceEditor* pEditor = BlockWindowsOpen().Editor(pBad);
    ASSERT_NE(pEditor, nullptr);
    int nStart = -1, nEnd = -1;
    RichEdit_GetSel(pEditor->m_hEdit, &nStart, &nEnd);
    const int nExpected = RichEdit_LineIndex(pEditor->m_hEdit, 62) + static_cast<int>(message.m_nColumn) - 1;
    EXPECT_EQ(nStart, nExpected);
    EXPECT_EQ(nEnd, nExpected);
    const std::string sPlace = "行 63, 列 " + std::to_string(message.m_nColumn);
    EXPECT_EQ(pEditor->CaretPlace(), sPlace);
    EXPECT_EQ(EditorPlace(), sPlace);
    auto* pRich = qobject_cast<QTextEdit*>(pEditor->m_hEdit);
    ASSERT_NE(pRich, nullptr);
    EXPECT_TRUE(pRich->viewport()->rect().contains(pRich->cursorRect())) << "the line is scrolled into view";
}

// Rows of the check lead to the canvas: a link at the root, a block and a
// link inside a subsystem, whose view opens for them.
TEST_F(MessageTargetTest, CheckRowsSelectTheirLinkOrBlockOnItsCanvas)
{
    CModelDoc& root = *RootDoc();
    CBlockUnit* pDst = AddFunction(root, 200, 40, "module [y] = Dst(u)\r\n{\r\n  y = u;\r\n}");
    CLinkUnit* pRootLink = DanglingLink(root, pDst->m_vInput[0]);
    root.AddBlock(BLOCK_SUBSYSTEM, 40, 200);
    CBlockUnit* pSub = root.m_pBlockCurr;
    pSub->m_sName = "Sub";
    CModelDoc& inner = *pSub->m_pSubDoc;
    CBlockUnit* pLag = AddFunction(inner, 40, 40, "module [z] = Lag(x)\r\n{\r\n  z = x;\r\n}");
    CBlockUnit* pHold = AddFunction(inner, 240, 40, "module [z] = Hold(w)\r\n{\r\n  z = w;\r\n}");
    CLinkUnit* pInnerLink = DanglingLink(inner, pHold->m_vInput[0]);
    Command(ID_START);
    ASSERT_FALSE(g_bRun);

    DoubleClick(Row("", "link to Dst.u: its end at"));
    EXPECT_EQ(root.m_pLinkCurr, pRootLink);
    EXPECT_TRUE(pRootLink->m_bSelected);
    EXPECT_FALSE(pDst->m_bSelected);
    EXPECT_EQ(BlockWindowsOpen().View(pSub), nullptr);

    DoubleClick(Row("Sub/Lag", "input 'x' is not connected"));
    ASSERT_NE(BlockWindowsOpen().View(pSub), nullptr);
    EXPECT_EQ(inner.m_pBlockCurr, pLag);
    EXPECT_TRUE(pLag->m_bSelected);
    EXPECT_EQ(BlockWindowsOpen().Editor(pLag), nullptr) << "a row without a line opens no editor";

    DoubleClick(Row("Sub", "link to Sub/Hold.w: its end at"));
    EXPECT_EQ(inner.m_pLinkCurr, pInnerLink);
    EXPECT_TRUE(pInnerLink->m_bSelected);
    EXPECT_FALSE(pLag->m_bSelected);
}

// An undo rebuilds the network: the row finds the block by its path in the
// new one. A block deleted since is said to be gone.
TEST_F(MessageTargetTest, ARowFindsItsBlockAfterAnUndoAndSaysWhenItIsGone)
{
    AddFunction(*RootDoc(), 40, 40, "module [y] = Bad(u)\r\n{\r\n  y = u + ;\r\n}");
    MarkEdited(RootDoc());
    Command(ID_COMPILE);
    const int nRow = Row(nullptr, "syntax error");
    ASSERT_GE(nRow, 0);
    const std::string sPath = m_pFrame->m_pMessageWnd->m_vMessage[nRow].m_place.sPath;
    RootDoc()->m_lBlockLst.front()->m_rcBlock.x += 20;
    MarkEdited(RootDoc());
    const CModelDoc* pBefore = RootDoc();
    Command(ID_UNDO);
    ASSERT_NE(RootDoc(), pBefore);
    CBlockUnit* pRebuilt = RootDoc()->m_lBlockLst.front();

    DoubleClick(nRow);
    EXPECT_NE(BlockWindowsOpen().Editor(pRebuilt), nullptr);

    SendMessage(BlockWindowsOpen().Editor(pRebuilt)->m_hWnd, WM_CLOSE, 0, 0);
    RootDoc()->CleanSelection();
    pRebuilt->m_bSelected = 1;
    RootDoc()->DelSelection();
    DoubleClick(nRow);
    EXPECT_EQ(Status(), "找不到消息所指的模块 " + sPath);
}

TEST_F(MessageTargetTest, TheEditorNumbersItsLinesAndShowsTheCaretPlaceWhileActive)
{
    CBlockUnit* pBlock = AddFunction(*RootDoc(), 40, 40, "module [y] = Gain(u)\r\n// 中文\r\n{\r\n}");
    OpenBlockEditor(pBlock);
    CSourceEditor* pEditor = BlockWindowsOpen().Editor(pBlock);
    ASSERT_NE(pEditor, nullptr);
    auto* pRich = qobject_cast<QTextEdit*>(pEditor->m_hEdit);
    auto* pNumbers = pRich->findChild<QWidget*>("lineNumbers");
    ASSERT_NE(pNumbers, nullptr);
    QApplication::processEvents();
    const int nNarrow = pNumbers->width();
    EXPECT_GT(nNarrow, 0);
    EXPECT_GE(pRich->viewport()->geometry().left(), pNumbers->geometry().right()) << "the text starts right of it";
    // The numbers are drawn: the margin's first line holds a darker colour
    // than its ground.
    const QImage margin = pNumbers->grab().toImage();
    int nDark = 0;
    for (int y = 0; y < margin.height() / 4; ++y)
        for (int x = 0; x < margin.width(); ++x) nDark += qGray(margin.pixel(x, y)) < 0xC0;
    EXPECT_GT(nDark, 0);

    EXPECT_EQ(EditorPlace(), "行 1, 列 1");
    // After "// 中" of line 2: three bytes of "// " and three of the character.
    const int nLine2 = RichEdit_LineIndex(pEditor->m_hEdit, 1);
    RichEdit_SetSel(pEditor->m_hEdit, nLine2 + 4, nLine2 + 4);
    EXPECT_EQ(EditorPlace(), "行 2, 列 7");

    std::string sLong;
    for (int i = 0; i < 120; ++i) sLong += "x = 1;\n";
    SetWindowText(pEditor->m_hEdit, sLong.c_str());
    EXPECT_GT(pNumbers->width(), nNarrow) << "three digits take more room than two";

    SetFocus(m_pFrame->m_pRootView->m_hWnd);
    EXPECT_EQ(EditorPlace(), "") << "another window active";
    SetFocus(pEditor->m_hWnd);
    EXPECT_EQ(EditorPlace(), pEditor->CaretPlace());
}

}  // namespace
