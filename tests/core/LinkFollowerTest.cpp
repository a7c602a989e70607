// Links attached to blocks that are dragged or resized on the canvas: after
// the gesture the same ports and links are connected, every segment runs
// level or upright, and the gesture undoes to the bytes before it.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/EditHistory.h"
#include "model/LinkFollower.h"
#include "TestHooks.h"

namespace {

// A port by the place of its block in the list and its own place, so that
// ports a compile replaced compare equal; "-" for none.
std::string PortName(const CModelDoc& doc, const CVariable* pPort)
{
    size_t nBlock = 0;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        for (size_t i = 0; i < pBlock->m_vInput.size(); i++)
            if (pBlock->m_vInput[i] == pPort) return std::to_string(nBlock) + ".in" + std::to_string(i);
        for (size_t i = 0; i < pBlock->m_vOutput.size(); i++)
            if (pBlock->m_vOutput[i] == pPort) return std::to_string(nBlock) + ".out" + std::to_string(i);
        nBlock++;
    }
    return pPort == nullptr ? "-" : "?";
}

std::string LinkName(const CModelDoc& doc, const CLinkUnit* pLink)
{
    size_t nLink = 0;
    for (const CLinkUnit* pOther : doc.m_lLinkLst) {
        if (pOther == pLink) return "link" + std::to_string(nLink);
        nLink++;
    }
    return pLink == nullptr ? "-" : "?";
}

// Per link: the ports and links its ends are connected to.
std::vector<std::string> Connections(const CModelDoc& doc)
{
    std::vector<std::string> vEnds;
    for (const CLinkUnit* pLink : doc.m_lLinkLst)
        vEnds.push_back(PortName(doc, pLink->m_pPortStart) + " " + PortName(doc, pLink->m_pPortEnd) + " " +
                        LinkName(doc, pLink->m_pLinkStart) + " " + LinkName(doc, pLink->m_pLinkEnd));
    return vEnds;
}

// The first oblique segment found, as text, or empty.
std::string ObliqueSegment(const CModelDoc& doc)
{
    size_t nLink = 0;
    for (const CLinkUnit* pLink : doc.m_lLinkLst) {
        const std::vector<Point>& v = pLink->m_vPoint;
        for (size_t i = 0; i + 1 < v.size(); i++)
            if (v[i].x != v[i + 1].x && v[i].y != v[i + 1].y)
                return "link " + std::to_string(nLink) + " segment " + std::to_string(i);
        nLink++;
    }
    return "";
}

std::string Bytes(const CModelDoc& doc)
{
    std::ostringstream bytes;
    doc.Save(&bytes);
    return bytes.str();
}

CLinkUnit* LinkThrough(CModelDoc& doc, const std::vector<Point>& vPoints)
{
    doc.AddLink(vPoints[0].x, vPoints[0].y);
    for (size_t i = 1; i < vPoints.size(); i++) doc.AddCurrLinkPoint(vPoints[i].x, vPoints[i].y);
    return doc.m_pLinkCurr;
}

CBlockUnit* AddFunction(CModelDoc& doc, int x, int y)
{
    doc.AddBlock(BLOCK_FUNCTION, x, y);
    return doc.m_pBlockCurr;
}

// Function blocks laid out 80 wide: input at (x - 10, y + 30), output at
// (x + 90, y + 30). A feeds B straight, with a branch off that link to C and
// a branch off the branch to G; B feeds D around two bends; E feeds F
// through a link whose points are in one line.
struct Diagram {
    MessageLog log;
    CModelDoc doc;
    CBlockUnit* pA = AddFunction(doc, 100, 100);
    CBlockUnit* pB = AddFunction(doc, 300, 100);
    CBlockUnit* pC = AddFunction(doc, 300, 250);
    CBlockUnit* pD = AddFunction(doc, 500, 300);
    CBlockUnit* pE = AddFunction(doc, 100, 500);
    CBlockUnit* pF = AddFunction(doc, 300, 500);
    CBlockUnit* pG = AddFunction(doc, 400, 400);

    Diagram()
    {
        LinkThrough(doc, {{190, 130}, {290, 130}});
        LinkThrough(doc, {{240, 130}, {240, 280}, {290, 280}});
        LinkThrough(doc, {{260, 280}, {260, 430}, {390, 430}});
        LinkThrough(doc, {{390, 130}, {440, 130}, {440, 330}, {490, 330}});
        LinkThrough(doc, {{190, 530}, {240, 530}, {290, 530}});
        doc.Update();
    }
};

enum class Gesture { kMove, kResize };

struct DragCase {
    const char* pName;
    std::vector<CBlockUnit* Diagram::*> vSelected;
    Gesture gesture;
    std::vector<Point> vSteps;  // pointer offsets of the drag, or corners of the resize
};

void PrintTo(const DragCase& c, std::ostream* pOut) { *pOut << c.pName; }

void Select(CModelDoc& doc, const std::vector<CBlockUnit*>& vBlocks)
{
    doc.CleanSelection();
    for (CBlockUnit* pBlock : vBlocks) pBlock->m_bSelected = 1;
    doc.m_pBlockCurr = vBlocks.front();
}

// As the canvas drags: steps, then the snap of the release.
void Drag(CModelDoc& doc, Gesture gesture, const std::vector<Point>& vSteps)
{
    LinkFollower follower =
        gesture == Gesture::kMove ? LinkFollower::ForMove(doc) : LinkFollower::ForResize(doc);
    for (const Point& step : vSteps) {
        if (gesture == Gesture::kMove)
            doc.MoveSelection(step.x, step.y);
        else
            doc.SizeCurrBlock(step.x, step.y);
        follower.Follow();
    }
    if (gesture == Gesture::kMove)
        doc.RoundSelection();
    else
        doc.SizeCurrBlock(SnapToGrid(vSteps.back().x), SnapToGrid(vSteps.back().y));
    follower.Follow();
}

class LinkFollowerDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(LinkFollowerDrag, KeepsEveryConnectionWithLevelAndUprightSegments)
{
    const DragCase& c = GetParam();
    Diagram d;
    for (const CLinkUnit* pLink : d.doc.m_lLinkLst) {
        ASSERT_NE(pLink->m_pPortStart, nullptr);
        ASSERT_NE(pLink->m_pPortEnd, nullptr);
    }
    const std::vector<std::string> vBefore = Connections(d.doc);
    const std::string sBefore = Bytes(d.doc);
    std::vector<CBlockUnit*> vBlocks;
    for (CBlockUnit* Diagram::*pBlock : c.vSelected) vBlocks.push_back(d.*pBlock);
    Select(d.doc, vBlocks);
    Drag(d.doc, c.gesture, c.vSteps);
    d.doc.Update();
    EXPECT_NE(Bytes(d.doc), sBefore) << "the gesture moved nothing";
    EXPECT_EQ(Connections(d.doc), vBefore);
    EXPECT_EQ(ObliqueSegment(d.doc), "");
}

const DragCase kDragCases[] = {
    {"RightAlongTheLink", {&Diagram::pB}, Gesture::kMove, {{17, 0}, {16, 0}}},
    {"LeftPastTheBend", {&Diagram::pD}, Gesture::kMove, {{-40, 0}, {-33, 0}}},
    {"UpAcrossAStraightLink", {&Diagram::pA}, Gesture::kMove, {{0, -20}, {0, -27}}},
    {"DownAcrossAStraightLink", {&Diagram::pB}, Gesture::kMove, {{3, 26}, {2, 25}}},
    {"DownWithPointsInOneLine", {&Diagram::pF}, Gesture::kMove, {{0, 40}}},
    {"ResizeMovesTheOutputs", {&Diagram::pB}, Gesture::kResize,
     {{410, 170}, {433, 181}}},
    {"SeveralBlocks", {&Diagram::pA, &Diagram::pC, &Diagram::pD}, Gesture::kMove,
     {{-12, 44}}},
    {"BothEndsMoveAlike", {&Diagram::pA, &Diagram::pB}, Gesture::kMove,
     {{20, 30}, {20, 30}}},
    {"ABranchOfABranch", {&Diagram::pC}, Gesture::kMove, {{0, 40}}},
    {"TheBranchesOwnPort", {&Diagram::pC}, Gesture::kMove, {{-30, 60}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LinkFollowerDrag, ::testing::ValuesIn(kDragCases),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return info.param.pName; });

// Many small steps end where one step of their sum ends.
TEST(LinkFollower, StepsDoNotAddUp)
{
    Diagram many, one;
    Select(many.doc, {many.pA});
    Select(one.doc, {one.pA});
    Drag(many.doc, Gesture::kMove, std::vector<Point>(12, Point{3, 4}));
    Drag(one.doc, Gesture::kMove, {{36, 48}});
    EXPECT_EQ(Bytes(many.doc), Bytes(one.doc));
}

TEST(LinkFollower, AStraightLinkMovedAcrossTurnsTwiceHalfwayOnTheGrid)
{
    Diagram d;
    Select(d.doc, {d.pA});
    Drag(d.doc, Gesture::kMove, {{0, 50}});
    const CLinkUnit* pLink = d.doc.m_lLinkLst.front();
    const std::vector<Point> vWant{{190, 180}, {240, 180}, {240, 130}, {290, 130}};
    ASSERT_EQ(pLink->m_vPoint.size(), vWant.size());
    for (size_t i = 0; i < vWant.size(); i++) {
        EXPECT_EQ(pLink->m_vPoint[i].x, vWant[i].x) << i;
        EXPECT_EQ(pLink->m_vPoint[i].y, vWant[i].y) << i;
    }
}

// Selected links move whole with the blocks; the follower leaves them be.
TEST(LinkFollower, ASelectedLinkMovesWholeWithTheSelection)
{
    Diagram d;
    Select(d.doc, {d.pA, d.pB});
    d.doc.m_lLinkLst.front()->m_bSelected = 1;
    Drag(d.doc, Gesture::kMove, {{20, 30}});
    d.doc.Update();
    const CLinkUnit* pLink = d.doc.m_lLinkLst.front();
    ASSERT_EQ(pLink->m_vPoint.size(), 2u);
    EXPECT_EQ(pLink->m_vPoint[0].x, 210);
    EXPECT_EQ(pLink->m_vPoint[0].y, 160);
    EXPECT_EQ(pLink->m_pPortStart, d.pA->m_vOutput[0]);
    EXPECT_EQ(pLink->m_pPortEnd, d.pB->m_vInput[0]);
}

TEST(LinkFollower, APortBlockInsideASubsystemKeepsItsLink)
{
    MessageLog log;
    CModelDoc outer;
    outer.AddBlock(BLOCK_SUBSYSTEM, 180, 50);
    CModelDoc& doc = *outer.m_pBlockCurr->m_pSubDoc;
    doc.AddBlock(BLOCK_INPUT, 40, 60);
    CBlockUnit* pIn = doc.m_pBlockCurr;
    CBlockUnit* pLag = AddFunction(doc, 180, 150);
    outer.Update();
    const CVariable* pFrom = pIn->m_vOutput[0];
    const CVariable* pTo = pLag->m_vInput[0];
    CLinkUnit* pLink = LinkThrough(doc, {{pFrom->m_nPortX, pFrom->m_nPortY},
                      {pFrom->m_nPortX + 30, pFrom->m_nPortY},
                      {pFrom->m_nPortX + 30, pTo->m_nPortY},
                      {pTo->m_nPortX, pTo->m_nPortY}});
    doc.Update();
    const std::vector<std::string> vBefore = Connections(doc);
    ASSERT_EQ(pLink->m_pPortStart, pFrom);
    ASSERT_EQ(pLink->m_pPortEnd, pTo);
    Select(doc, {pIn});
    Drag(doc, Gesture::kMove, {{-8, 63}});
    doc.Update();
    EXPECT_EQ(Connections(doc), vBefore);
    EXPECT_EQ(ObliqueSegment(doc), "");
}

// Keys still work while the mouse drags: a compile replaces every port and
// a delete takes blocks and links away.
TEST(LinkFollower, AMidDragCompileOrDeleteLeavesTheFollowerSound)
{
    Diagram d;
    const std::vector<std::string> vBefore = Connections(d.doc);
    Select(d.doc, {d.pA, d.pC});
    LinkFollower follower = LinkFollower::ForMove(d.doc);
    d.doc.MoveSelection(0, 20);
    follower.Follow();
    d.doc.Compile();
    d.doc.MoveSelection(5, 27);
    follower.Follow();
    d.doc.RoundSelection();
    follower.Follow();
    d.doc.Update();
    EXPECT_EQ(Connections(d.doc), vBefore) << "the ports a compile put in place are followed";

    d.doc.DelSelection();
    d.doc.MoveSelection(0, 30);
    follower.Follow();
    d.doc.Update();
    EXPECT_EQ(ObliqueSegment(d.doc), "");
    EXPECT_EQ(d.doc.m_lLinkLst.size(), vBefore.size());
}

// Every block of the examples that need no script library, dragged alone a
// few grid steps each way, keeps its links, and the diagram still checks.
TEST(LinkFollower, EveryExampleBlockCanBeDraggedAndTheDiagramStillChecks)
{
    MessageLog log;
    const Point kSteps[] = {{0, 50}, {40, 0}, {-30, -20}};
    for (const char* pName : {"pid-loop.crv", "branches.crv", "subsystem.crv"}) {
        const std::string sPath = std::string(CORVANE_SOURCE_DIR) + "/examples/" + pName;
        CModelDoc probe;
        ASSERT_EQ(probe.Load(sPath.c_str()).sWhy, "") << pName;
        ASSERT_EQ(probe.Prepare(), CModelDoc::Failed::kNone) << pName;
        const std::vector<std::string> vBefore = Connections(probe);
        for (size_t nBlock = 0; nBlock < probe.m_lBlockLst.size(); nBlock++) {
            for (const Point& step : kSteps) {
                CModelDoc doc;
                ASSERT_EQ(doc.Load(sPath.c_str()).sWhy, "");
                ASSERT_EQ(doc.Prepare(), CModelDoc::Failed::kNone);
                Select(doc, {*std::next(doc.m_lBlockLst.begin(), static_cast<long>(nBlock))});
                Drag(doc, Gesture::kMove, {step});
                const std::string sWhere = std::string(pName) + " block " + std::to_string(nBlock) + " by " +
                                           std::to_string(step.x) + "," + std::to_string(step.y);
                EXPECT_EQ(doc.Prepare(), CModelDoc::Failed::kNone) << sWhere;
                EXPECT_EQ(Connections(doc), vBefore) << sWhere;
                EXPECT_EQ(ObliqueSegment(doc), "") << sWhere;
            }
        }
    }
}

TEST(LinkFollower, TheDragIsOneUndoStepBackToTheBytesBefore)
{
    Diagram d;
    EditHistory history;
    history.Reset(d.doc);
    const std::string sBefore = Bytes(d.doc);
    Select(d.doc, {d.pA});
    Drag(d.doc, Gesture::kMove, {{0, 20}, {7, 25}});
    d.doc.Update();
    history.Record(d.doc, false);
    FileResult refused;
    std::unique_ptr<CModelDoc> pUndone = history.Undo("", refused);
    ASSERT_NE(pUndone, nullptr) << refused.sWhy;
    EXPECT_EQ(Bytes(*pUndone), sBefore);
    EXPECT_FALSE(history.CanUndo());
}

}  // namespace
