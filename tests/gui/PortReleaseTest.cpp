// Edits that take ports away from a wired network: loading a subsystem's
// network from a file, deleting and cutting blocks that own ports. No link may
// keep pointing at a port that is gone, and the network compiles and runs
// afterwards.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Modal.h"
#include "ViewTestSupport.h"
#include "windows/BlockWindowTable.h"

namespace {

Point At(const CVariable* pPort) { return Point{pPort->m_nPortX, pPort->m_nPortY}; }

// A link through the given points, as the canvas draws it.
CLinkUnit* Wire(CModelDoc* pDoc, const std::vector<Point>& vPoints)
{
    pDoc->AddLink(vPoints.front().x, vPoints.front().y);
    for (size_t i = 1; i < vPoints.size(); i++) pDoc->AddCurrLinkPoint(vPoints[i].x, vPoints[i].y);
    return pDoc->m_pLinkCurr;
}

CLinkUnit* Wire(CModelDoc* pDoc, const CVariable* pFrom, const CVariable* pTo)
{
    return Wire(pDoc, {At(pFrom), At(pTo)});
}

bool Owns(const CBlockUnit* pBlock, const CVariable* pPort)
{
    for (const CVariable* pVar : pBlock->m_vInput)
        if (pVar == pPort) return true;
    for (const CVariable* pVar : pBlock->m_vOutput)
        if (pVar == pPort) return true;
    return false;
}

bool OwnedInDoc(const CModelDoc* pDoc, const CVariable* pPort)
{
    if (pPort == nullptr) return true;
    for (const CBlockUnit* pBlock : pDoc->m_lBlockLst)
        if (Owns(pBlock, pPort)) return true;
    return false;
}

// Every link end is free or a port of a block of the link's own document, in
// this document and in every nested one.
testing::AssertionResult LinkEndsAreLivePorts(const CModelDoc* pDoc)
{
    for (const CLinkUnit* pLink : pDoc->m_lLinkLst) {
        if (!OwnedInDoc(pDoc, pLink->m_pPortStart) || !OwnedInDoc(pDoc, pLink->m_pPortEnd))
            return testing::AssertionFailure() << "a link starting at (" << pLink->m_vPoint.front().x << ", "
                                               << pLink->m_vPoint.front().y << ") keeps a port no block owns";
    }
    for (const CBlockUnit* pBlock : pDoc->m_lBlockLst) {
        if (pBlock->m_pSubDoc == nullptr) continue;
        testing::AssertionResult inner = LinkEndsAreLivePorts(pBlock->m_pSubDoc);
        if (!inner) return inner << " inside " << pBlock->m_sName;
    }
    return testing::AssertionSuccess();
}

// The network of a subsystem file: its input doubled to its output.
void SaveDoublerFile(const std::string& sPath)
{
    CBlockUnit holder(BLOCK_SUBSYSTEM, 0, 0);
    holder.m_pSubDoc = new CModelDoc(&holder);
    CModelDoc* pDoc = holder.m_pSubDoc;
    pDoc->AddBlock(BLOCK_INPUT, 20, 20);
    CBlockUnit* pIn = pDoc->m_pBlockCurr;
    pIn->m_rcBlock = Rect{20, 20, 60, 20};
    pDoc->AddBlock(BLOCK_FUNCTION, 120, 0);
    CBlockUnit* pDouble = pDoc->m_pBlockCurr;
    pDouble->m_rcBlock = Rect{120, 0, 80, 60};
    pDouble->m_sScript = "module [y] = Double(u) { y = u * 2; }";
    pDoc->AddBlock(BLOCK_OUTPUT, 280, 20);
    CBlockUnit* pOut = pDoc->m_pBlockCurr;
    pOut->m_rcBlock = Rect{280, 20, 60, 20};
    pDoc->Compile();
    pDoc->Update();
    Wire(pDoc, pIn->m_vOutput[0], pDouble->m_vInput[0]);
    Wire(pDoc, pDouble->m_vOutput[0], pOut->m_vInput[0]);
    ASSERT_EQ(pDoc->Save(sPath.c_str()).sWhy, "");
}

// A source of 3 feeds a subsystem that passes its input through, and its
// sum with the subsystem's output lands in a sink; a probe takes the
// subsystem's output too. Both second uses are branches, so two links end on
// the source's output and on the subsystem's output.
class PortReleaseTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        OpenEmptyRoot();
        BuildNetwork();
    }

    void BuildNetwork()
    {
        m_pSource = AddBlock(BLOCK_FUNCTION, 20, 40, 100, 60);
        m_pSource->m_sScript = "module [y] = Source() { y = 3; }";
        m_pSub = AddBlock(BLOCK_SUBSYSTEM, 200, 40, 120, 60);
        m_pSink = AddBlock(BLOCK_FUNCTION, 400, 40, 100, 80);
        m_pSink->m_sScript = "module [y] = Sink(u, v) { y = u + v; }";
        m_pProbe = AddBlock(BLOCK_FUNCTION, 400, 200, 100, 60);
        m_pProbe->m_sScript = "module [y] = Probe(u) { y = u; }";
        CModelDoc* pInner = m_pSub->m_pSubDoc;
        pInner->AddBlock(BLOCK_INPUT, 20, 20);
        m_pIn = pInner->m_pBlockCurr;
        m_pIn->m_rcBlock = Rect{20, 20, 60, 20};
        pInner->AddBlock(BLOCK_OUTPUT, 200, 20);
        m_pOut = pInner->m_pBlockCurr;
        m_pOut->m_rcBlock = Rect{200, 20, 60, 20};
        Doc()->Compile();  // places the ports of every block
        Doc()->Update();
        Wire(pInner, m_pIn->m_vOutput[0], m_pOut->m_vInput[0]);
        m_pFeed = Wire(Doc(), m_pSource->m_vOutput[0], m_pSub->m_vInput[0]);
        m_pDrain = Wire(Doc(), m_pSub->m_vOutput[0], m_pSink->m_vInput[0]);
        const Point ptV = At(m_pSink->m_vInput[1]), ptProbe = At(m_pProbe->m_vInput[0]);
        const int xFeed = (m_pFeed->m_vPoint[0].x + m_pFeed->m_vPoint[1].x) / 2;
        const int xDrain = (m_pDrain->m_vPoint[0].x + m_pDrain->m_vPoint[1].x) / 2;
        m_pSumBranch = Wire(Doc(), {{xFeed, m_pFeed->m_vPoint[0].y}, {xFeed, ptV.y}, ptV});
        m_pProbeBranch = Wire(Doc(), {{xDrain, m_pDrain->m_vPoint[0].y}, {xDrain, ptProbe.y}, ptProbe});
        Command(ID_COMPILE);
        ASSERT_EQ(m_pFeed->m_pPortEnd, m_pSub->m_vInput[0]);
        ASSERT_EQ(m_pDrain->m_pPortStart, m_pSub->m_vOutput[0]);
        ASSERT_EQ(m_pSumBranch->m_pLinkStart, m_pFeed);
        ASSERT_EQ(m_pProbeBranch->m_pLinkStart, m_pDrain);
        ASSERT_EQ(Doc()->Check(), 1);
        Doc()->CleanSelection();
        Doc()->m_pBlockCurr = nullptr;
    }

    // F5, then a short fixed-step run to its end; false when the run was refused.
    bool CompileAndRun()
    {
        Command(ID_COMPILE);
        Doc()->m_nSimMode = 1;
        Doc()->m_dSimLength = 0.05;
        Doc()->m_dStepTime = 0.001;
        Doc()->m_dSimTime = 0.0;
        Command(ID_START);
        Doc()->WaitForWorker();
        return Doc()->m_dSimTime > 0.05;
    }

    // What reached the sink's two inputs and the probe's.
    std::vector<double> Received() const
    {
        return {m_pSink->m_vInput[0]->m_dValue, m_pSink->m_vInput[1]->m_dValue, m_pProbe->m_vInput[0]->m_dValue};
    }

    void MakeCurrent(CModelDoc* pDoc, CBlockUnit* pBlock)
    {
        pDoc->CleanSelection();
        pBlock->m_bSelected = 1;
        pDoc->m_pBlockCurr = pBlock;
    }

    bool OpenFileAsked() const
    {
        for (const Modal::Shown& s : Modal::Log())
            if (s.nKind == Modal::Kind::OpenFile) return true;
        return false;
    }

    CBlockUnit* m_pSource = nullptr;
    CBlockUnit* m_pSub = nullptr;
    CBlockUnit* m_pSink = nullptr;
    CBlockUnit* m_pProbe = nullptr;
    CBlockUnit* m_pIn = nullptr;
    CBlockUnit* m_pOut = nullptr;
    CLinkUnit* m_pFeed = nullptr;
    CLinkUnit* m_pDrain = nullptr;
    CLinkUnit* m_pSumBranch = nullptr;
    CLinkUnit* m_pProbeBranch = nullptr;
};

TEST_F(PortReleaseTest, FixtureRunsThroughThePassingSubsystem)
{
    ASSERT_TRUE(CompileAndRun());
    EXPECT_EQ(Received(), (std::vector<double>{3, 3, 3}));
}

TEST_F(PortReleaseTest, SubsystemLoadedIntoAWiredBlockKeepsItsWiringAndRuns)
{
    std::string sPath = testing::TempDir() + "doubler.crv";
    SaveDoublerFile(sPath);
    MakeCurrent(Doc(), m_pSub);
    Modal::Push({IDOK, sPath, nullptr});
    Command(ID_LOAD_SUBSYSTEM);
    ASSERT_TRUE(OpenFileAsked());
    ASSERT_EQ(m_pSub->m_pSubDoc->m_lBlockLst.size(), 3u);
    EXPECT_TRUE(LinkEndsAreLivePorts(Doc()));

    ASSERT_TRUE(CompileAndRun());
    EXPECT_EQ(m_pFeed->m_pPortEnd, m_pSub->m_vInput[0]);
    EXPECT_EQ(m_pDrain->m_pPortStart, m_pSub->m_vOutput[0]);
    EXPECT_EQ(Received(), (std::vector<double>{6, 3, 6}));
    std::remove(sPath.c_str());
}

TEST_F(PortReleaseTest, SubsystemLoadDuringARunIsRefused)
{
    std::string sPath = testing::TempDir() + "doubler-in-run.crv";
    SaveDoublerFile(sPath);
    Doc()->m_nSimMode = 0;  // real time: runs until stopped
    Command(ID_START);
    ASSERT_TRUE(g_bRun);
    CModelDoc* pInner = m_pSub->m_pSubDoc;
    Doc()->m_pBlockCurr = m_pSub;
    Modal::Push({IDOK, sPath, nullptr});
    Command(ID_LOAD_SUBSYSTEM);
    EXPECT_TRUE(g_bRun);
    Command(ID_STOP);
    Doc()->WaitForWorker();
    EXPECT_FALSE(OpenFileAsked());
    EXPECT_EQ(m_pSub->m_pSubDoc, pInner);
    EXPECT_EQ(pInner->m_lBlockLst.size(), 2u);
    EXPECT_TRUE(LinkEndsAreLivePorts(Doc()));
    // The answer nobody asked for must not reach a later dialog.
    Modal::Reset();
    Modal::Script();

    ASSERT_TRUE(CompileAndRun());
    EXPECT_EQ(Received(), (std::vector<double>{3, 3, 3}));
    std::remove(sPath.c_str());
}

// Saving the subsystem and opening its windows still work during a run.
TEST_F(PortReleaseTest, SubsystemSaveAndWindowsStayAvailableDuringARun)
{
    std::string sPath = testing::TempDir() + "saved-in-run.crv";
    Doc()->m_nSimMode = 0;
    Command(ID_START);
    ASSERT_TRUE(g_bRun);
    Doc()->m_pBlockCurr = m_pSub;
    Modal::Push({IDOK, sPath, nullptr});
    Command(ID_SAVE_SUBSYSTEM);
    Command(ID_OPEN_SCOPE);
    Command(ID_OPEN_EDITOR);
    EXPECT_NE(BlockWindowsOpen().Scope(m_pSub), nullptr);
    EXPECT_NE(BlockWindowsOpen().View(m_pSub), nullptr);
    Command(ID_STOP);
    Doc()->WaitForWorker();
    CModelDoc loaded;
    std::ifstream file(sPath, std::ios::binary);
    ASSERT_EQ(loaded.Load(&file).sWhy, "");
    EXPECT_EQ(loaded.m_lBlockLst.size(), 2u);
    std::remove(sPath.c_str());
}

// Edits that free or move away a port two links end on.
class PortEditTest;
struct PortEdit {
    const char* pName;
    void (*pEdit)(PortEditTest&);
};

void PrintTo(const PortEdit& edit, std::ostream* pOut) { *pOut << edit.pName; }

class PortEditTest : public PortReleaseTest, public testing::WithParamInterface<PortEdit> {
public:
    // From the subsystem's own view, as the user does it.
    void InnerCommand(CBlockUnit* pBlock, unsigned nId)
    {
        OpenSubsystemView(m_pSub, m_hClient);
        MakeCurrent(m_pSub->m_pSubDoc, pBlock);
        Command(nId, BlockWindowsOpen().View(m_pSub));
    }

    void RootCommand(CBlockUnit* pBlock, unsigned nId)
    {
        MakeCurrent(Doc(), pBlock);
        Command(nId);
    }

    void DeleteLink(CLinkUnit* pLink)
    {
        Doc()->CleanSelection();
        pLink->m_bSelected = 1;
        Command(ID_DELETE);
    }

    using PortReleaseTest::m_pFeed;
    using PortReleaseTest::m_pOut;
    using PortReleaseTest::m_pSource;
    using PortReleaseTest::m_pSub;
};

// Every edit leaves a wire without its source, so the run is refused.
TEST_P(PortEditTest, NoLinkKeepsAPortThatLeftAndTheRestCompiles)
{
    GetParam().pEdit(*this);
    EXPECT_TRUE(LinkEndsAreLivePorts(Doc()));
    EXPECT_FALSE(CompileAndRun());
    EXPECT_EQ(Doc()->Check(), 0);
    EXPECT_TRUE(LinkEndsAreLivePorts(Doc()));
}

const PortEdit kPortEdits[] = {
    {"InnerOutputDeleted", [](PortEditTest& t) { t.InnerCommand(t.m_pOut, ID_DELETE); }},
    {"InnerOutputCut", [](PortEditTest& t) { t.InnerCommand(t.m_pOut, ID_CUT); }},
    {"SourceCut", [](PortEditTest& t) { t.RootCommand(t.m_pSource, ID_CUT); }},
    // The cut block's port must not remember the wire deleted meanwhile.
    {"SourceCutThenItsWireDeleted",
     [](PortEditTest& t) {
         t.RootCommand(t.m_pSource, ID_CUT);
         t.DeleteLink(t.m_pFeed);
     }},
    {"SubsystemCut", [](PortEditTest& t) { t.RootCommand(t.m_pSub, ID_CUT); }},
    {"SubsystemDeleted", [](PortEditTest& t) { t.RootCommand(t.m_pSub, ID_DELETE); }},
};

INSTANTIATE_TEST_SUITE_P(Edits, PortEditTest, testing::ValuesIn(kPortEdits),
                         [](const testing::TestParamInfo<PortEdit>& info) { return std::string(info.param.pName); });

TEST_F(PortReleaseTest, CutWiredPortBlockPastesAsAnUnlinkedPort)
{
    CBlockUnit* pTo = AddBlock(BLOCK_SUBSYSTEM, 200, 300, 120, 60);
    OpenSubsystemView(m_pSub, m_hClient);
    OpenSubsystemView(pTo, m_hClient);
    CModelView* pToView = BlockWindowsOpen().View(pTo);
    MakeCurrent(m_pSub->m_pSubDoc, m_pIn);
    Command(ID_CUT, BlockWindowsOpen().View(m_pSub));
    Command(ID_PASTE, pToView);
    Release(100, 100, pToView);
    ASSERT_EQ(pTo->m_vInput.size(), 1u);
    EXPECT_EQ(pTo->m_vInput[0]->m_pLink, nullptr);

    // Its inner side takes a new link rather than being refused as linked.
    const CVariable* pPort = pTo->m_pSubDoc->m_pBlockCurr->m_vOutput[0];
    Modal::Reset();
    Modal::Script();
    Press(pPort->m_nPortX, pPort->m_nPortY, MK_LBUTTON, pToView);
    EXPECT_TRUE(Modal::Log().empty());
    EXPECT_EQ(pToView->m_nState, VS_DRAW_LINK);
}

// A cut subsystem goes with its view, as a deleted one does; pasted back
// where it was, it joins the wires it left and the network runs as before.
TEST_F(PortReleaseTest, ACutSubsystemPastedBackWhereItWasRunsAsBefore)
{
    OpenSubsystemView(m_pSub, m_hClient);
    HWND hInnerView = BlockWindowsOpen().View(m_pSub)->m_hWnd;
    MakeCurrent(Doc(), m_pSub);
    Command(ID_CUT);
    EXPECT_FALSE(IsWindow(hInnerView));
    EXPECT_TRUE(LinkEndsAreLivePorts(Doc()));

    Command(ID_PASTE);
    Release(0, 0);
    ASSERT_NE(Doc()->m_pBlockCurr, nullptr);
    EXPECT_EQ(Doc()->m_pBlockCurr->m_rcBlock.x, 200);
    EXPECT_TRUE(CompileAndRun());
    EXPECT_EQ(Received(), (std::vector<double>{3, 3, 3}));
}

}  // namespace
