// Commands of the canvas: clipboard, subsystem files, compile and start, and
// what a run refuses.
#include <QKeyEvent>
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/Modal.h"
#include "ViewTestSupport.h"
#include "windows/BlockWindowTable.h"

namespace {

// Fixture for commands sent to the canvas. Each test starts from an empty root document shown in
// the view, and m_sDir keeps the test temporary directory for any files the test writes.
class CanvasCommandTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        OpenEmptyRoot();
        // Path joins names onto this by plain concatenation, so it relies on the directory string
        // ending in a separator, as the value from testing::TempDir does.
        m_sDir = testing::TempDir();
    }

    // A subsystem holding one comment, current in the root document.
    CBlockUnit* Subsystem()
    {
        // Uses the sized block helper, then gives the inner document a text block at 10,10, so
        // copies, saves and loads carry a one-block network that later checks can count.
        CBlockUnit* pSub = AddBlock(BLOCK_SUBSYSTEM, 40, 60, 120, 80);
        pSub->m_pSubDoc->AddBlock(BLOCK_TEXT, 10, 10);
        pSub->m_pSubDoc->m_pBlockCurr = nullptr;
        Doc()->m_pBlockCurr = pSub;
        return pSub;
    }

    std::string Path(const char* pName) const { return m_sDir + pName; }

    // Walks the modal log from newest to oldest and returns the latest message box, skipping any
    // file dialogs or menus logged after it; nullptr when no box was shown.
    const Modal::Shown* LastBox() const
    {
        for (auto it = Modal::Log().rbegin(); it != Modal::Log().rend(); ++it)
            if (it->nKind == Modal::Kind::MessageBox) return &*it;
        return nullptr;
    }

    std::string m_sDir;
};

// For each block kind, one copy is pasted twice. Both pastes come from the same clipboard entry,
// so each name is "Copy of" plus the source name, never a copy of the earlier copy.
TEST_F(CanvasCommandTest, CopyPastesNamedCopiesAgainAndAgain)
{
    struct Case {
        const char* pName;
        unsigned nType;
        size_t nInputs, nOutputs;
        // Blocks inside the source's inner network. Only the subsystem case is nonzero, and it
        // gets one text block so the copy's inner list can be counted.
        size_t nInnerBlocks;
    } cases[] = {
        {"function", BLOCK_FUNCTION, 1, 1, 0},  // compiled at once: Function(Input) gives Output
        {"comment", BLOCK_TEXT, 0, 0, 0},
        {"input port", BLOCK_INPUT, 1, 1, 0},
        {"output port", BLOCK_OUTPUT, 1, 1, 0},
        {"subsystem", BLOCK_SUBSYSTEM, 0, 0, 1},
    };
    for (const Case& c : cases) {
        CBlockUnit* pSource = AddBlock(c.nType, 40, 60, 160, 80);
        if (c.nInnerBlocks) pSource->m_pSubDoc->AddBlock(BLOCK_TEXT, 10, 10);
        pSource->m_rcScope = Rect{1, 2, 300, 200};
        Command(ID_COPY);
        // Taken after the copy command, so the final count check measures only the two pastes.
        const size_t nBlocks = Doc()->m_lBlockLst.size();
        std::vector<CBlockUnit*> vCopies;
        for (int i = 1; i <= 2; i++) {
            Command(ID_PASTE);
            EXPECT_EQ(View()->m_nState, VS_PLACE_PASTED) << c.pName;
            // A release with no move ends placement where the paste put the block. Each paste
            // lands 10 further right than the last, so x is 50 for the first paste and 60 for the
            // second.
            Release(0, 0);
            CBlockUnit* pCopy = Doc()->m_pBlockCurr;
            ASSERT_NE(pCopy, nullptr) << c.pName;
            EXPECT_EQ(Doc()->m_lBlockLst.back(), pCopy) << c.pName;
            EXPECT_EQ(pCopy->m_sName, "Copy of " + pSource->m_sName) << c.pName;
            EXPECT_EQ(pCopy->m_nType, pSource->m_nType) << c.pName;
            EXPECT_EQ(pCopy->m_sScript, pSource->m_sScript) << c.pName;
            EXPECT_EQ(pCopy->m_rcBlock.x, 40 + 10 * i) << c.pName;
            EXPECT_EQ(pCopy->m_rcBlock.width, pSource->m_rcBlock.width) << c.pName;
            EXPECT_EQ(pCopy->m_rcScope.width, 300) << c.pName;
            EXPECT_EQ(pCopy->m_vInput.size(), c.nInputs) << c.pName;
            EXPECT_EQ(pCopy->m_vOutput.size(), c.nOutputs) << c.pName;
            // A port block names its single input and output variable after itself, and the copy
            // keeps that.
            if (pCopy->IsPortBlock()) {
                EXPECT_EQ(pCopy->m_vInput[0]->m_sName, pCopy->m_sName) << c.pName;
                EXPECT_EQ(pCopy->m_vOutput[0]->m_sName, pCopy->m_sName) << c.pName;
            }
            ASSERT_EQ(pCopy->m_pSubDoc != nullptr, c.nInnerBlocks > 0) << c.pName;
            if (c.nInnerBlocks) {
                EXPECT_EQ(pCopy->m_pSubDoc->m_lBlockLst.size(), c.nInnerBlocks) << c.pName;
                // The copied inner document points back to the new block, not to the source.
                EXPECT_EQ(pCopy->m_pSubDoc->m_pParentBlock, pCopy) << c.pName;
            }
            vCopies.push_back(pCopy);
        }
        EXPECT_NE(vCopies[0], vCopies[1]) << c.pName;
        EXPECT_EQ(Doc()->m_lBlockLst.size(), nBlocks + 2) << c.pName;
        // Selects the source and both copies and deletes them, so the next kind starts from the
        // same document.
        Doc()->CleanSelection();
        for (CBlockUnit* pBlock : {pSource, vCopies[0], vCopies[1]}) pBlock->m_bSelected = 1;
        Command(ID_DELETE);
    }
}

// Cut, then paste: unlike a copy, the pasted block keeps its own name.
TEST_F(CanvasCommandTest, PastedBlockFollowsThePointerUntilRelease)
{
    AddBlock(BLOCK_FUNCTION, 40, 60, 80, 40);
    Command(ID_CUT);
    EXPECT_TRUE(Doc()->m_lBlockLst.empty());

    Command(ID_PASTE);
    CBlockUnit* pBlock = Doc()->m_pBlockCurr;
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pBlock->m_sName, "Function");  // a cut keeps the name
    EXPECT_EQ(pBlock->m_rcBlock.x, 40);  // until the first move
    // Once the pointer moves, the block's top-left corner follows it and its ports move with it.
    // The output port sits 10 beyond the right edge and 30 below the top, so at 233+width+10 and
    // 177.
    Move(233, 147);
    EXPECT_EQ(pBlock->m_rcBlock.x, 233);
    EXPECT_EQ(pBlock->m_rcBlock.y, 147);
    ASSERT_EQ(pBlock->m_vOutput.size(), 1u);
    EXPECT_EQ(pBlock->m_vOutput[0]->m_nPortX, 233 + pBlock->m_rcBlock.width + 10);
    EXPECT_EQ(pBlock->m_vOutput[0]->m_nPortY, 147 + 30);
    // Release snaps to the 10-pixel grid (233 rounds down to 230, 147 rounds up to 150) and ends
    // placement.
    Release(233, 147);
    EXPECT_EQ(View()->m_nState, VS_IDLE);
    EXPECT_EQ(pBlock->m_rcBlock.x, 230);
    EXPECT_EQ(pBlock->m_rcBlock.y, 150);
}

TEST_F(CanvasCommandTest, EscapeDropsAPastedBlockBeingPlacedAndTheClipboardKeepsIt)
{
    AddBlock(BLOCK_FUNCTION, 40, 60, 80, 40);
    Command(ID_COPY);
    Command(ID_PASTE);
    Move(233, 147);
    ASSERT_EQ(Doc()->m_lBlockLst.size(), 2u);
    // The key press goes straight to the view's window.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(View()->m_hWnd, &escape);
    EXPECT_EQ(View()->m_nState, VS_IDLE);
    EXPECT_EQ(Doc()->m_lBlockLst.size(), 1u);
    EXPECT_EQ(Doc()->m_pBlockCurr, nullptr);
    Command(ID_PASTE);
    EXPECT_EQ(Doc()->m_lBlockLst.size(), 2u);
}

TEST_F(CanvasCommandTest, CutAndCopyWithoutACurrentBlockKeepTheClipboard)
{
    AddBlock(BLOCK_TEXT, 40, 60, 80, 40);
    // The clipboard now holds the text block. The press on empty canvas at 600,400 then leaves no
    // block current.
    Command(ID_COPY);
    Doc()->Selected(600, 400, 0);
    ASSERT_EQ(Doc()->m_pBlockCurr, nullptr);
    // With nothing current, copy and cut change neither the document nor the clipboard. The block
    // remains, and the later paste still yields a copy of the text block.
    Command(ID_COPY);
    Command(ID_CUT);
    EXPECT_EQ(Doc()->m_lBlockLst.size(), 1u);
    Command(ID_PASTE);
    ASSERT_NE(Doc()->m_pBlockCurr, nullptr);
    EXPECT_EQ(Doc()->m_pBlockCurr->m_sName, "Copy of Text");
}

TEST_F(CanvasCommandTest, CutPortBlockMovesIntoAnotherSubsystemWithItsPort)
{
    CBlockUnit* pFrom = AddBlock(BLOCK_SUBSYSTEM, 40, 60, 120, 80);
    CBlockUnit* pTo = AddBlock(BLOCK_SUBSYSTEM, 300, 60, 120, 80);
    // Both inner views are open at once; passing a view to Command routes the command to that
    // view.
    OpenSubsystemView(pFrom, m_hClient);
    CModelView* pFromView = BlockWindowsOpen().View(pFrom);
    OpenSubsystemView(pTo, m_hClient);
    CModelView* pToView = BlockWindowsOpen().View(pTo);
    Command(ID_NEW_INPUT, pFromView);
    // The armed inner view places an input port block at 40,40, which gives the outer subsystem
    // its input.
    Click(40, 40, pFromView);
    ASSERT_EQ(pFrom->m_vInput.size(), 1u);

    // Cutting the port block also takes the input away from the source subsystem. Pasting it into
    // the other inner view gives that subsystem an input named after the block.
    Command(ID_CUT, pFromView);
    EXPECT_TRUE(pFrom->m_vInput.empty());
    Command(ID_PASTE, pToView);
    Release(40, 40, pToView);
    ASSERT_EQ(pTo->m_vInput.size(), 1u);
    EXPECT_EQ(pTo->m_vInput[0]->m_sName, "Input");
}

// A copy of a subsystem pasted into its own network is a copy like any other.
TEST_F(CanvasCommandTest, ACopyPastesIntoItsOwnInnerView)
{
    CBlockUnit* pSub = Subsystem();
    OpenSubsystemView(pSub, m_hClient);
    CModelView* pInner = BlockWindowsOpen().View(pSub);
    ASSERT_NE(pInner, nullptr);
    // The copy is made from the root view, where the subsystem is current, before the paste. The
    // copied network therefore holds only the text block and not the copy itself.
    Command(ID_COPY);
    Command(ID_PASTE, pInner);
    Release(0, 0, pInner);
    EXPECT_EQ(pInner->m_nState, VS_IDLE);
    ASSERT_EQ(pSub->m_pSubDoc->m_lBlockLst.size(), 2u);
    const CBlockUnit* pCopy = pSub->m_pSubDoc->m_lBlockLst.back();
    EXPECT_EQ(pCopy->m_sName, "Copy of Subsystem");
    ASSERT_NE(pCopy->m_pSubDoc, nullptr);
    ASSERT_EQ(pCopy->m_pSubDoc->m_lBlockLst.size(), 1u);
    EXPECT_EQ(pCopy->m_pSubDoc->m_lBlockLst.front()->m_nType, static_cast<uint32_t>(BLOCK_TEXT));
}

// Subsystems nested as deep as a file may hold: a copy of the outermost
// pastes beside it, but not into it.
TEST_F(CanvasCommandTest, APasteNestingTooDeepIsRefusedSayingWhy)
{
    CBlockUnit* pSub = Subsystem();
    CModelDoc* pDoc = pSub->m_pSubDoc;
    // Each pass adds a subsystem inside the deepest document and steps into it, relying on
    // AddBlock making the new block current. Together with pSub this gives kMaxNesting levels of
    // subsystem.
    for (int nDepth = 1; nDepth < CModelDoc::kMaxNesting; nDepth++) {
        pDoc->AddBlock(BLOCK_SUBSYSTEM, 100, 10);
        pDoc = pDoc->m_pBlockCurr->m_pSubDoc;
    }
    // Makes the outermost subsystem current again, so the copy takes the whole chain.
    Doc()->m_pBlockCurr = pSub;
    Command(ID_COPY);
    OpenSubsystemView(pSub, m_hClient);
    CModelView* pInner = BlockWindowsOpen().View(pSub);
    const size_t nInner = pSub->m_pSubDoc->m_lBlockLst.size();
    // Pasting the chain inside pSub would add one more level. The paste is refused with a message
    // box, and nothing is added or armed.
    Command(ID_PASTE, pInner);
    const Modal::Shown* pBox = LastBox();
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->sText, "Cannot paste here: subsystems would be nested more than 100 deep");
    EXPECT_EQ(pBox->sCaption, "Error");
    EXPECT_EQ(pSub->m_pSubDoc->m_lBlockLst.size(), nInner);
    EXPECT_EQ(pInner->m_nState, VS_IDLE);

    // The same clipboard pasted into the root keeps the chain at its present depth. Placement
    // starts, and the root holds the subsystem plus the pasted copy.
    Command(ID_PASTE);
    EXPECT_EQ(View()->m_nState, VS_PLACE_PASTED);
    EXPECT_EQ(Doc()->m_lBlockLst.size(), 2u);
}

TEST_F(CanvasCommandTest, SubsystemSavedToAFileLoadsIntoAnother)
{
    CBlockUnit* pSource = Subsystem();
    std::string sPath = Path("inner.crv");
    // Queues the answer for the next dialog: OK with this path.
    Modal::Push({IDOK, sPath, nullptr});
    Command(ID_SAVE_SUBSYSTEM);
    ASSERT_EQ(Modal::Log().back().nKind, Modal::Kind::SaveFile);
    // The save dialog's filter text offers the crv network file type.
    EXPECT_NE(Modal::Log().back().sText.find("Network File(*.crv)"), std::string::npos);

    // The new subsystem becomes current, so the load goes into it. Its name and position stay;
    // only its inner network comes from the file.
    CBlockUnit* pTarget = AddBlock(BLOCK_SUBSYSTEM, 300, 60, 120, 80);
    Modal::Push({IDOK, sPath, nullptr});
    Command(ID_LOAD_SUBSYSTEM);
    ASSERT_NE(pTarget->m_pSubDoc, nullptr);
    EXPECT_EQ(pTarget->m_pSubDoc->m_pParentBlock, pTarget);
    ASSERT_EQ(pTarget->m_pSubDoc->m_lBlockLst.size(), pSource->m_pSubDoc->m_lBlockLst.size());
    EXPECT_EQ(pTarget->m_sName, "Subsystem");
    EXPECT_EQ(pTarget->m_rcBlock.x, 300);
    std::remove(sPath.c_str());
}

TEST_F(CanvasCommandTest, FailedSubsystemSaveIsReportedAndKeepsNothingHalfWritten)
{
    Subsystem();
    // The folder does not exist, so writing there fails.
    std::string sPath = Path("no-such-folder/inner.crv");
    Modal::Push({IDOK, sPath, nullptr});
    Command(ID_SAVE_SUBSYSTEM);
    const Modal::Shown* pBox = LastBox();
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->sCaption, "Error");
    EXPECT_NE(pBox->sText.find(sPath), std::string::npos);
    // Nothing exists at the path afterwards, not even a partial file.
    EXPECT_FALSE(std::ifstream(sPath).good());
}

TEST_F(CanvasCommandTest, LoadingANonModelFileEmptiesTheSubsystemAndClosesItsView)
{
    CBlockUnit* pSub = Subsystem();
    OpenSubsystemView(pSub, m_hClient);
    HWND hInner = BlockWindowsOpen().View(pSub)->m_hWnd;
    std::string sPath = Path("not-a-model.crv");
    // Plain text that is not a model network.
    std::ofstream(sPath) << "just some text";
    Modal::Push({IDOK, sPath, nullptr});
    Command(ID_LOAD_SUBSYSTEM);
    const Modal::Shown* pBox = LastBox();
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->sText, "无法打开 '" + sPath + "': Wrong file format");
    // The failed load closes the open inner view. The subsystem is left with an empty inner
    // document that still links back to it, in place of its old network.
    EXPECT_FALSE(IsWindow(hInner));
    EXPECT_EQ(BlockWindowsOpen().View(pSub), nullptr);
    ASSERT_NE(pSub->m_pSubDoc, nullptr);
    EXPECT_TRUE(pSub->m_pSubDoc->m_lBlockLst.empty());
    EXPECT_EQ(pSub->m_pSubDoc->m_pParentBlock, pSub);
    std::remove(sPath.c_str());
}

TEST_F(CanvasCommandTest, CancelledFileDialogsChangeNothing)
{
    CBlockUnit* pSub = Subsystem();
    CModelDoc* pInner = pSub->m_pSubDoc;
    // The open-file dialog returns cancel with no path.
    Modal::Push({IDCANCEL, "", nullptr});
    Command(ID_LOAD_SUBSYSTEM);
    EXPECT_EQ(pSub->m_pSubDoc, pInner);
    EXPECT_EQ(pInner->m_lBlockLst.size(), 1u);
    EXPECT_EQ(Modal::Log().back().nKind, Modal::Kind::OpenFile);
}

TEST_F(CanvasCommandTest, LoadWithoutACurrentBlockIsAnAssertion)
{
    // The threadsafe style re-executes the test binary for the death-test child, so the child
    // builds its own fixture state before running the command.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // OpenEmptyRoot leaves no block current, so the load hits the view's assertion. The child must
    // exit with code 255 and print a message matching this file, line and condition pattern.
    EXPECT_EXIT(
        {
            PrepareAssertionChild();
            Command(ID_LOAD_SUBSYSTEM);
        },
        testing::ExitedWithCode(255), "gui/windows/CModelView:[0-9]+:ASSERT:m_pDocument->m_pBlockCurr == NULL");
}

TEST_F(CanvasCommandTest, CompileClearsMessagesOnlyFromTheRootView)
{
    CBlockUnit* pSub = Subsystem();
    pSub->m_pSubDoc->AddBlock(BLOCK_FUNCTION, 100, 10);
    CBlockUnit* pInnerFunction = pSub->m_pSubDoc->m_pBlockCurr;
    pInnerFunction->m_sScript = "module [y] = Inner() { y = 1; }";
    OpenSubsystemView(pSub, m_hClient);

    // Compiling from the inner view compiles only that document and leaves the message windows
    // uncleared. The function takes its name from its module header.
    Command(ID_COMPILE, BlockWindowsOpen().View(pSub));
    EXPECT_EQ(g_blockWindows.nClears, 0);
    EXPECT_EQ(pInnerFunction->m_sName, "Inner");  // only the inner document was compiled
    Command(ID_START, BlockWindowsOpen().View(pSub));
    EXPECT_FALSE(g_bRun);  // a subsystem's document does not run on its own

    // Compiling from the root view clears the messages once.
    Command(ID_COMPILE);
    EXPECT_EQ(g_blockWindows.nClears, 1);
}

TEST_F(CanvasCommandTest, StartRunsOnlyACleanNetwork)
{
    // A single function block; each case swaps in a new script before starting.
    CBlockUnit* pBlock = AddBlock(BLOCK_FUNCTION, 40, 40);
    struct Case {
        const char* pName;
        const char* pScript;
        bool bRuns;
    } cases[] = {
        {"compile error", "module [y] = Broken( { }", false},
        {"unconnected input", "module [y] = NeedsInput(u) { y = u; }", false},
        {"clean", "module [y] = Count() { y += 1; }", true},
    };
    int nStarts = 0;
    for (const Case& c : cases) {
        pBlock->m_sScript = c.pScript;
        // Every start clears the messages once, even when the start is refused, so the count rises
        // by one per case. Only the clean script sets g_bRun.
        Command(ID_START);
        EXPECT_EQ(static_cast<bool>(g_bRun), c.bRuns) << c.pName;
        EXPECT_EQ(g_blockWindows.nClears, ++nStarts) << c.pName;
        Command(ID_STOP);
        EXPECT_FALSE(g_bRun) << c.pName;
    }
}

TEST_F(CanvasCommandTest, ARunRefusesEditsButOpensEditorAndScope)
{
    CBlockUnit* pBlock = AddBlock(BLOCK_FUNCTION, 40, 40);
    AddBlock(BLOCK_TEXT, 300, 40);
    // The text block is current, so the clipboard holds it. The press at 45,45 then makes the
    // function current.
    Command(ID_COPY);
    Doc()->Selected(45, 45, 0);
    ASSERT_EQ(Doc()->m_pBlockCurr, pBlock);
    // Compiling this script would rename the block to "Renamed", so an unchanged name shows that
    // no compile ran.
    pBlock->m_sScript = "module [y] = Renamed() { y = 1; }";

    // Sets the running flag directly rather than starting a run.
    g_bRun = true;
    // Each editing command is refused while running: block count, view state, block name and
    // message count all stay as they were.
    for (unsigned nId : {ID_DELETE, ID_CUT, ID_COPY, ID_PASTE, ID_COMPILE, ID_START, ID_NEW_FUNCTION, ID_NEW_LINK}) {
        Command(nId);
        EXPECT_EQ(Doc()->m_lBlockLst.size(), 2u) << nId;
        EXPECT_EQ(View()->m_nState, VS_IDLE) << nId;
        EXPECT_EQ(pBlock->m_sName, "Function") << nId;  // not compiled
        EXPECT_EQ(g_blockWindows.nClears, 0) << nId;
    }
    Command(ID_OPEN_EDITOR);
    Command(ID_OPEN_SCOPE);
    EXPECT_NE(BlockWindowsOpen().Editor(pBlock), nullptr);
    EXPECT_NE(BlockWindowsOpen().Scope(pBlock), nullptr);
    Command(ID_STOP);
    EXPECT_FALSE(g_bRun);
    // The clipboard holds what was copied before the run.
    Command(ID_PASTE);
    EXPECT_EQ(Doc()->m_pBlockCurr->m_sName, "Copy of Text");
}

TEST_F(CanvasCommandTest, LinkPointCommandsExtendAndDelete)
{
    AddBlock(BLOCK_TEXT, 400, 400, 40, 40);  // keeps the document non-empty
    // Starts a link at 50,50 and adds corners at 150,50 and 150,150.
    Doc()->AddLink(50, 50);
    Doc()->AddCurrLinkPoint(150, 50);
    Doc()->AddCurrLinkPoint(150, 150);
    CLinkUnit* pLink = Doc()->m_pLinkCurr;
    // A press on the middle point selects it as a point of the current link. The delete command
    // then removes it, leaving only the two ends.
    Doc()->Selected(150, 50, 0);
    ASSERT_EQ(Doc()->m_pLinkCurr, pLink);
    ASSERT_TRUE(pLink->PointSelected());
    Command(ID_DELETE_LINK_POINT);
    ASSERT_EQ(pLink->m_vPoint.size(), 2u);

    // Extend arms drawing from the link's last point.
    Command(ID_EXTEND_LINK);
    EXPECT_EQ(View()->m_nState, VS_DRAW_LINK);
    Click(300, 153);  // grows from the last point (150, 150)
    ASSERT_EQ(pLink->m_vPoint.size(), 3u);
    EXPECT_EQ(pLink->m_vPoint[2].x, 300);
    // The step from the last point is more across than down, so the new point takes the last
    // point's y: 153 becomes 150.
    EXPECT_EQ(pLink->m_vPoint[2].y, 150);
}

}  // namespace
