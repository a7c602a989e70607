/*
 * Exercises the editing operations of CModelDoc the way the canvas drives them: adding blocks and
 * links, click and box selection, deletion, the document bound, and the port and branch resolution
 * done by Update. Network wraps a document and hands back whatever object each operation leaves
 * current. Wired builds one source and two sinks joined by a main link and a branch, then calls
 * Update. Several tests remove or recompile a port and then run Update or Compile again, checking
 * that no link still points at the removed variable. Death tests check that operations needing a
 * current block or link stop the process when there is none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "TestHooks.h"

namespace {

// A document built through the editing operations the canvas uses.
struct Network {
    // The pointers the helpers return are the same ones held in this document's block and link
    // lists, so tests compare them by identity.
    CModelDoc doc;

    // Relies on AddBlock leaving the new block in m_pBlockCurr; the first test shows it also comes
    // out selected.
    CBlockUnit* Add(unsigned nType, int x, int y)
    {
        doc.AddBlock(nType, x, y);
        return doc.m_pBlockCurr;
    }

    // Starts the link at the first point and appends the rest in order. vPoints must hold at least
    // one point, because index 0 is read unconditionally. Nothing is checked or resolved here: a
    // one-point link stays until CheckCurrLink, and ports stay unset until Update.
    CLinkUnit* Link(const std::vector<Point>& vPoints)
    {
        doc.AddLink(vPoints[0].x, vPoints[0].y);
        for (size_t i = 1; i < vPoints.size(); i++) doc.AddCurrLinkPoint(vPoints[i].x, vPoints[i].y);
        return doc.m_pLinkCurr;
    }

    // Copies the block list in its current order, so a test can see how a click reorders it.
    std::vector<CBlockUnit*> Order() const { return {doc.m_lBlockLst.begin(), doc.m_lBlockLst.end()}; }
};

TEST(ModelDoc, NewFunctionBlockCompilesTheDefaultScript)
{
    // Made before the block is added, so any message from compiling the default script lands in
    // it; the last check requires it to stay empty.
    MessageLog log;
    Network net;
    CBlockUnit* pBlock = net.Add(BLOCK_FUNCTION, 30, 40);
    EXPECT_EQ(pBlock->m_sName, "Function");
    EXPECT_EQ(pBlock->m_sScript, "module [Output] = Function(Input)\r\n{\r\n\r\n}");
    // ASSERT rather than EXPECT, because the element accesses below read past the vectors if these
    // counts are wrong.
    ASSERT_EQ(pBlock->m_vInput.size(), 1u);
    ASSERT_EQ(pBlock->m_vOutput.size(), 1u);
    EXPECT_EQ(pBlock->m_vInput[0]->m_sName, "Input");
    EXPECT_EQ(pBlock->m_vOutput[0]->m_sName, "Output");
    EXPECT_TRUE(pBlock->m_bSelected);
    EXPECT_TRUE(log.Messages().empty());
}

TEST(ModelDoc, PortBlocksBecomePortsOfTheEnclosingSubsystem)
{
    Network net;
    // A new subsystem brings its own inner document, and port blocks added there register with the
    // block that owns it.
    CBlockUnit* pSub = net.Add(BLOCK_SUBSYSTEM, 0, 0);
    CModelDoc& inner = *pSub->m_pSubDoc;
    inner.AddBlock(BLOCK_INPUT, 0, 0);
    CBlockUnit* pIn = inner.m_pBlockCurr;
    inner.AddBlock(BLOCK_OUTPUT, 100, 0);
    CBlockUnit* pOut = inner.m_pBlockCurr;
    ASSERT_EQ(pSub->m_vInput.size(), 1u);
    ASSERT_EQ(pSub->m_vOutput.size(), 1u);
    // Compared by identity: the input port block's own input variable is the very variable the
    // subsystem shows as its input, and likewise for outputs.
    EXPECT_EQ(pSub->m_vInput[0], pIn->m_vInput[0]);
    EXPECT_EQ(pSub->m_vOutput[0], pOut->m_vOutput[0]);

    // Only the input block is selected, so DelSelection removes just that one and the output port
    // must survive.
    inner.CleanSelection();
    pIn->m_bSelected = 1;
    inner.DelSelection();
    EXPECT_TRUE(pSub->m_vInput.empty());
    EXPECT_EQ(pSub->m_vOutput.size(), 1u);

    // DelCurrBlock acts on m_pBlockCurr, so the output block is made current explicitly. Its
    // pointer is kept so it can be pasted back through the AddBlock overload that takes an
    // existing block.
    inner.m_pBlockCurr = pOut;
    CBlockUnit* pCut = pOut;
    inner.DelCurrBlock();
    EXPECT_TRUE(pSub->m_vOutput.empty()) << "a cut port block leaves the subsystem";
    inner.AddBlock(pCut);
    EXPECT_EQ(pSub->m_vOutput.size(), 1u) << "and comes back when pasted";

    // A port block in a document with no parent block is still added, as a plain block.
    Network root;
    root.Add(BLOCK_OUTPUT, 0, 0);
    EXPECT_EQ(root.doc.m_pParentBlock, nullptr);
    EXPECT_EQ(root.doc.m_lBlockLst.size(), 1u);
}

TEST(ModelDoc, ClickRaisesTheTopmostBlockAndKeepsGroups)
{
    Network net;
    CBlockUnit* pA = net.Add(BLOCK_TEXT, 0, 0);
    CBlockUnit* pB = net.Add(BLOCK_TEXT, 5, 5);
    CBlockUnit* pC = net.Add(BLOCK_TEXT, 200, 200);
    // Gives every block a 50 by 50 rectangle, so A (0..50) and B (5..55) both cover (10, 10) while
    // C (200..250) does not.
    for (CBlockUnit* p : net.Order()) p->m_rcBlock.width = p->m_rcBlock.height = 50;

    // A hit returns 1. With the list A, B, C, the later block B wins; B then swaps with the last
    // entry C, which gives A, C, B.
    EXPECT_EQ(net.doc.Selected(10, 10, 0), 1);
    EXPECT_EQ(net.doc.m_pBlockCurr, pB) << "the later of two overlapping blocks wins";
    EXPECT_EQ(net.Order(), (std::vector<CBlockUnit*>{pA, pC, pB})) << "hit block and last block trade places";
    EXPECT_TRUE(pB->m_bSelected);
    EXPECT_FALSE(pC->m_bSelected);

    // A second selected block, so the next click tests that hitting an already selected block
    // keeps a multi-block selection.
    pA->m_bSelected = 1;
    net.doc.Selected(10, 10, 0);
    EXPECT_TRUE(pA->m_bSelected) << "clicking a selected block keeps the selection";

    net.doc.Selected(210, 210, 0);
    EXPECT_TRUE(pC->m_bSelected);
    EXPECT_FALSE(pA->m_bSelected) << "clicking an unselected block selects it alone";
    EXPECT_FALSE(pB->m_bSelected);

    // A third argument of 1 inverts the hit block's flag instead of replacing the selection.
    net.doc.Selected(210, 210, 1);
    EXPECT_FALSE(pC->m_bSelected) << "toggle inverts";

    pA->m_bSelected = 1;
    // A miss returns 0 and clears both current pointers along with every selection flag.
    EXPECT_EQ(net.doc.Selected(500, 500, 0), 0);
    EXPECT_EQ(net.doc.m_pBlockCurr, nullptr);
    EXPECT_EQ(net.doc.m_pLinkCurr, nullptr);
    EXPECT_FALSE(pA->m_bSelected) << "empty canvas clears the selection";
}

TEST(ModelDoc, BoxSelectionDropsTheCurrentObjects)
{
    Network net;
    CBlockUnit* pA = net.Add(BLOCK_TEXT, 0, 0);
    CLinkUnit* pLink = net.Link({{300, 300}, {400, 300}});
    // The box spans -5..15 on both axes: it lies around the text block placed at (0, 0) and far
    // from the link at x 300..400.
    net.doc.BoxSelection(Rect{-5, -5, 20, 20});
    EXPECT_EQ(net.doc.m_pBlockCurr, nullptr);
    EXPECT_EQ(net.doc.m_pLinkCurr, nullptr);
    EXPECT_TRUE(pA->m_bSelected);
    EXPECT_FALSE(pLink->m_bSelected);
}

TEST(ModelDoc, OnePointLinkIsDiscarded)
{
    Network net;
    // A link that has only its starting point.
    net.Link({{10, 10}});
    // CheckCurrLink removes such a link from the list and clears m_pLinkCurr; a link with two or
    // more points stays listed and current.
    net.doc.CheckCurrLink();
    EXPECT_TRUE(net.doc.m_lLinkLst.empty());
    EXPECT_EQ(net.doc.m_pLinkCurr, nullptr);

    CLinkUnit* pKept = net.Link({{10, 10}, {20, 10}});
    net.doc.CheckCurrLink();
    EXPECT_EQ(net.doc.m_lLinkLst.size(), 1u);
    EXPECT_EQ(net.doc.m_pLinkCurr, pKept);
}

TEST(ModelDoc, GetBoundCoversAllBlocks)
{
    Network net;
    // An empty document has a zero bound.
    EXPECT_EQ(net.doc.GetBound().cx, 0);
    EXPECT_EQ(net.doc.GetBound().cy, 0);
    net.Add(BLOCK_TEXT, 10, 10)->m_rcBlock = Rect{10, 10, 100, 40};
    net.Add(BLOCK_TEXT, 300, 20)->m_rcBlock = Rect{300, 20, 50, 50};
    // The link points lie far beyond both blocks, yet the bound does not move, so only block
    // rectangles count.
    net.Link({{1000, 1000}, {2000, 2000}});
    // cx is the largest right edge, 300 + 50 = 350 against 10 + 100 = 110. cy is the largest
    // bottom edge, 20 + 50 = 70 against 10 + 40 = 50.
    EXPECT_EQ(net.doc.GetBound().cx, 350);
    EXPECT_EQ(net.doc.GetBound().cy, 70);
}

// Function blocks laid out 80 wide for their title and labels: output at
// (x + 90, y + 30), input at (x - 10, y + 30).
struct Wired : Network {
    // By the layout above, the source output lands at (190, 30), sink A's input at (290, 30) and
    // sink B's input at (290, 130).
    CBlockUnit* pSource = Add(BLOCK_FUNCTION, 100, 0);
    CBlockUnit* pSinkA = Add(BLOCK_FUNCTION, 300, 0);
    CBlockUnit* pSinkB = Add(BLOCK_FUNCTION, 300, 100);
    // Runs straight from the source output to sink A's input.
    CLinkUnit* pMain = Link({{190, 30}, {290, 30}});
    // Starts at (220, 30), a point inside the main link's segment rather than on a port, then
    // turns down and across to sink B's input.
    CLinkUnit* pBranch = Link({{220, 30}, {220, 130}, {290, 130}});
    // The members above are initialised in declaration order before this body runs, so Update sees
    // all three blocks and both links.
    Wired() { doc.Update(); }
};

TEST(ModelDoc, UpdateResolvesPortsAndBranches)
{
    Wired net;
    CVariable* pOut = net.pSource->m_vOutput[0];
    EXPECT_EQ(net.pMain->m_pPortStart, pOut);
    EXPECT_EQ(net.pMain->m_pPortEnd, net.pSinkA->m_vInput[0]);
    EXPECT_EQ(pOut->m_pLink, net.pMain);
    EXPECT_EQ(net.pSinkA->m_vInput[0]->m_pLink, net.pMain);
    EXPECT_EQ(net.pBranch->m_pLinkStart, net.pMain);
    EXPECT_EQ(net.pBranch->m_pPortStart, pOut) << "a branch takes the source of its host";
    EXPECT_EQ(net.pBranch->m_pPortEnd, net.pSinkB->m_vInput[0]);
    EXPECT_EQ(net.pMain->Check(), 1);
    EXPECT_EQ(net.pBranch->Check(), 1);

    // Only the source output is given a value. Execute returning 1 and sink B's input reading 4
    // show that the value crossed the branch.
    pOut->m_dValue = 4;
    EXPECT_EQ(net.doc.Execute(0, 0), 1);
    EXPECT_EQ(net.pSinkB->m_vInput[0]->m_dValue, 4) << "one output feeds both inputs";
}

TEST(ModelDoc, DeletingTheCurrentBlockClearsItAndItsLinkEnds)
{
    Wired net;
    net.doc.CleanSelection();
    net.pSource->m_bSelected = 1;
    // The deleted block is also the current one, so DelSelection has to clear m_pBlockCurr as well
    // as the main link's start port.
    net.doc.m_pBlockCurr = net.pSource;
    net.doc.DelSelection();
    EXPECT_EQ(net.doc.m_pBlockCurr, nullptr);
    EXPECT_EQ(net.pMain->m_pPortStart, nullptr);
    // Three blocks minus the source leaves two.
    EXPECT_EQ(net.doc.m_lBlockLst.size(), 2u);
}

// A branch drawn from a port that is also on its host: the port records the
// branch, and deleting the branch must not leave the port pointing at it.
TEST(ModelDoc, DeletingABranchReleasesThePortUnderIt)
{
    Wired net;
    // Starts exactly on the source output port, which is also the main link's first point. Update
    // therefore makes this a branch of the main link, and the port records this newer link.
    CLinkUnit* pOnPort = net.Link({{190, 30}, {190, 200}});
    net.doc.Update();
    CVariable* pOut = net.pSource->m_vOutput[0];
    ASSERT_EQ(pOnPort->m_pLinkStart, net.pMain);
    ASSERT_EQ(pOut->m_pLink, pOnPort);
    net.doc.CleanSelection();
    pOnPort->m_bSelected = 1;
    net.doc.DelSelection();
    EXPECT_EQ(net.doc.m_pLinkCurr, nullptr);
    EXPECT_EQ(pOut->m_pLink, nullptr);
    net.doc.Compile();  // replaces the port, which must not touch the dead link
    EXPECT_EQ(net.pMain->m_pPortStart, nullptr);
    // Update attaches the main link to the output variable that Compile created.
    net.doc.Update();
    EXPECT_EQ(net.pMain->m_pPortStart, net.pSource->m_vOutput[0]);
}

// An input port block's hidden port is the subsystem's input, placed where
// the outer document shows it; the same point inside is no end of a link.
TEST(ModelDoc, APortBlocksHiddenPortIsNoLinkEndInside)
{
    Network outer;
    // The subsystem sits at (180, 50) outside, and the function block inside sits at the same
    // coordinates. So the subsystem's input and the inner block's input share a point, as the two
    // ASSERTs confirm.
    CBlockUnit* pSub = outer.Add(BLOCK_SUBSYSTEM, 180, 50);
    CModelDoc& doc = *pSub->m_pSubDoc;
    doc.AddBlock(BLOCK_INPUT, 40, 60);
    const CBlockUnit* pIn = doc.m_pBlockCurr;
    doc.AddBlock(BLOCK_FUNCTION, 180, 50);
    const CBlockUnit* pLag = doc.m_pBlockCurr;
    outer.doc.Update();
    const CVariable* pHidden = pIn->m_vInput[0];
    ASSERT_EQ(pHidden->m_nPortX, pLag->m_vInput[0]->m_nPortX);
    ASSERT_EQ(pHidden->m_nPortY, pLag->m_vInput[0]->m_nPortY);
    // Draws a link from the input block's visible output port to that shared point.
    doc.AddLink(pIn->m_vOutput[0]->m_nPortX, pIn->m_vOutput[0]->m_nPortY);
    doc.AddCurrLinkPoint(pLag->m_vInput[0]->m_nPortX, pLag->m_vInput[0]->m_nPortY);
    doc.Update();
    // The link end resolves to the function block's input, not to the hidden port at the same
    // spot.
    EXPECT_EQ(doc.m_pLinkCurr->m_pPortEnd, pLag->m_vInput[0]);
    // GetIOPort at the shared point likewise finds only the function block's input.
    EXPECT_EQ(doc.GetIOPort(pHidden->m_nPortX, pHidden->m_nPortY), pLag->m_vInput[0]);
}

// Two links that end on one port: the port knows only the later one, yet
// neither may keep pointing at it once it is gone.
TEST(ModelDoc, LinksSharingAPortLetGoOfIt)
{
    // Each case removes sink A's input variable in a different way: by deleting the block or by
    // recompiling it.
    struct Case {
        const char* pName;
        void (*pRemovePort)(CModelDoc& doc, CBlockUnit* pSink);
    };
    const Case kCases[] = {
        {"block deleted",
         [](CModelDoc& doc, CBlockUnit* pSink) {
             doc.CleanSelection();
             pSink->m_bSelected = 1;
             doc.DelSelection();
         }},
        {"block recompiled", [](CModelDoc& doc, CBlockUnit*) { doc.Compile(); }},
    };
    for (const Case& c : kCases) {
        MessageLog log;
        Wired net;
        // (294, 34) lies 4 from the port at (290, 30) on each axis and off the main link's line y
        // = 30. The link therefore ends on the port without becoming a branch.
        CLinkUnit* pSecond = net.Link({{120, 80}, {294, 34}});  // in the port square, off the other link
        net.doc.Update();
        ASSERT_EQ(pSecond->m_pPortEnd, net.pSinkA->m_vInput[0]) << c.pName;
        c.pRemovePort(net.doc, net.pSinkA);
        EXPECT_EQ(net.pMain->m_pPortEnd, nullptr) << c.pName;
        EXPECT_EQ(pSecond->m_pPortEnd, nullptr) << c.pName;
        // Runs Update over links whose end was cleared; it must not touch the removed variable.
        net.doc.Update();
    }
}

TEST(ModelDoc, CurrentObjectOperationsAssertWithoutOne)
{
    struct Case {
        const char* pName;
        // Called on a fresh document inside the death test, where no block or link is current.
        std::function<void(CModelDoc&)> fnCall;
        const char* pCondition;
    };
    const Case kCases[] = {
        {"SizeCurrBlock", [](CModelDoc& d) { d.SizeCurrBlock(1, 1); }, "m_pBlockCurr == NULL"},
        {"OverCurrBlockSizeBox", [](CModelDoc& d) { d.OverCurrBlockSizeBox(1, 1); }, "m_pBlockCurr == NULL"},
        {"OverCurrBlockTitle", [](CModelDoc& d) { d.OverCurrBlockTitle(1, 1); }, "m_pBlockCurr == NULL"},
        {"DelCurrBlock", [](CModelDoc& d) { d.DelCurrBlock(); }, "m_pBlockCurr == NULL"},
        {"AddCurrLinkPoint", [](CModelDoc& d) { d.AddCurrLinkPoint(1, 1); }, "m_pLinkCurr == NULL"},
        {"GetCurrLinkLastPoint", [](CModelDoc& d) { d.GetCurrLinkLastPoint(); }, "m_pLinkCurr == NULL"},
        {"MoveCurrLinkPoint", [](CModelDoc& d) { d.MoveCurrLinkPoint(1, 1); }, "m_pLinkCurr == NULL"},
        {"DelCurrLinkPoint", [](CModelDoc& d) { d.DelCurrLinkPoint(); }, "m_pLinkCurr == NULL"},
        {"CheckCurrLink", [](CModelDoc& d) { d.CheckCurrLink(); }, "m_pLinkCurr == NULL"},
        {"AddBlock of an unknown type", [](CModelDoc& d) { d.AddBlock(5u, 0, 0); }, "true"},
    };
    // The threadsafe style re-runs the test binary for each death test instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : kCases) {
        // A regex for the assertion text: source path, a line number, and the condition as
        // written. AddBlock with type 5 reports the condition 'true'.
        std::string sExpected = std::string("core/model/CModelDoc:[0-9]+: ASSERT: '") + c.pCondition + "'";
        // Each call must end the process with exit code 255 and print the matching text to stderr.
        EXPECT_EXIT(
            {
                CModelDoc doc;
                c.fnCall(doc);
            },
            testing::ExitedWithCode(255), sExpected)
            << c.pName;
    }
}

}  // namespace
