// The undo history on its own: steps, gestures, the bound, the saved state,
// serials and names across a rebuild, and a state that cannot be loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/EditHistory.h"
#include "TestHooks.h"

namespace {

std::string Bytes(const CModelDoc& doc)
{
    std::ostringstream bytes;
    doc.Save(&bytes);
    return bytes.str();
}

// A document whose run length is the step number, recorded after each change.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override { m_history.Reset(m_doc); }

    void Edit(double dLength, bool bGoesOn = false)
    {
        m_doc.m_dSimLength = dLength;
        m_history.Record(m_doc, bGoesOn);
    }

    // The document of the state undone or redone to, kept as the current one.
    double Undo()
    {
        std::unique_ptr<CModelDoc> pDoc = m_history.Undo("", m_refused);
        EXPECT_NE(pDoc, nullptr) << m_refused.sWhy;
        return pDoc ? static_cast<double>(pDoc->m_dSimLength) : -1;
    }
    double Redo()
    {
        std::unique_ptr<CModelDoc> pDoc = m_history.Redo("", m_refused);
        EXPECT_NE(pDoc, nullptr) << m_refused.sWhy;
        return pDoc ? static_cast<double>(pDoc->m_dSimLength) : -1;
    }

    MessageLog m_log;
    CModelDoc m_doc;
    EditHistory m_history;
    FileResult m_refused;
};

TEST_F(HistoryTest, StepsGoBackAndForthAndANewEditDropsTheRedo)
{
    Edit(1);
    Edit(2);
    EXPECT_EQ(Undo(), 1);
    EXPECT_EQ(Undo(), 10);  // as the document was made
    EXPECT_FALSE(m_history.CanUndo());
    EXPECT_EQ(Redo(), 1);
    EXPECT_TRUE(m_history.CanRedo());
    Edit(3);
    EXPECT_FALSE(m_history.CanRedo());
    EXPECT_EQ(Undo(), 1);
}

TEST_F(HistoryTest, AGestureIsOneStepAndOneThatChangedNothingIsNone)
{
    Edit(1, true);
    Edit(2, true);
    Edit(3);
    EXPECT_EQ(Undo(), 10);
    EXPECT_FALSE(m_history.CanUndo());

    Redo();
    Edit(4, true);
    m_doc.m_dSimLength = 3;  // back as it was, as an abandoned link leaves it
    m_history.EndGesture(m_doc);
    Edit(3);  // an edit to what the network already is
    EXPECT_EQ(Undo(), 10);
    EXPECT_FALSE(m_history.CanUndo());
}

TEST_F(HistoryTest, TheOldestStepGoesBeyondTheBound)
{
    const int nEdits = static_cast<int>(EditHistory::kMaxSteps) + 5;
    for (int i = 1; i <= nEdits; i++) Edit(i);
    double dLength = nEdits;
    for (size_t i = 0; i < EditHistory::kMaxSteps; i++) dLength = Undo();
    EXPECT_EQ(dLength, nEdits - static_cast<double>(EditHistory::kMaxSteps));
    EXPECT_FALSE(m_history.CanUndo());
    EXPECT_EQ(m_history.Undo("", m_refused), nullptr);
    EXPECT_TRUE(m_refused.Ok()) << "nothing to undo is no failure";
}

// States of about 10 KB against a bound of 35 KB: three steps stay, and one
// step always stays, even of a network larger than the bound.
TEST_F(HistoryTest, TheOldestStepsGoBeyondTheMemoryBound)
{
    m_doc.AddBlock(BLOCK_TEXT, 10, 10);
    m_doc.m_pBlockCurr->m_sName = std::string(10000, 'x');
    const std::size_t nState = Bytes(m_doc).size();
    for (const std::size_t nBound : {nState * 7 / 2, nState / 2}) {
        EditHistory history(nBound);
        history.Reset(m_doc);
        for (int i = 1; i <= 10; i++) {
            m_doc.m_dSimLength = i;
            history.Record(m_doc, false);
        }
        int nSteps = 0;
        double dLength = 10;
        while (std::unique_ptr<CModelDoc> pDoc = history.Undo("", m_refused)) {
            dLength = pDoc->m_dSimLength;
            nSteps++;
        }
        const int nKept = nBound > nState ? 3 : 1;
        EXPECT_EQ(nSteps, nKept) << nBound;
        EXPECT_EQ(dLength, 10 - nKept) << nBound;
    }
}

TEST_F(HistoryTest, TheSavedStateIsKnownWhereverUndoAndRedoLead)
{
    EXPECT_TRUE(m_history.IsSaved());
    Edit(1);
    EXPECT_FALSE(m_history.IsSaved());
    Undo();
    EXPECT_TRUE(m_history.IsSaved());
    Redo();
    m_history.MarkSaved(m_doc);
    EXPECT_TRUE(m_history.IsSaved());
    Undo();
    EXPECT_FALSE(m_history.IsSaved());
    Redo();
    EXPECT_TRUE(m_history.IsSaved());
    Edit(1);  // the same network: no step, still saved
    EXPECT_TRUE(m_history.IsSaved());
}

// Blocks of the rebuilt network carry the serials of those they stand for,
// nested ones too, and the names the user gave, whatever the scripts say;
// they are compiled and connected.
TEST_F(HistoryTest, ARebuiltNetworkKeepsSerialsAndNames)
{
    m_doc.AddBlock(BLOCK_FUNCTION, 10, 10);
    CBlockUnit* pGain = m_doc.m_pBlockCurr;
    pGain->m_sName = "Gain";
    pGain->m_sScript = "module [y] = Amplifier(u) { y = 2 * u; }";
    m_doc.AddBlock(BLOCK_SUBSYSTEM, 200, 10);
    CBlockUnit* pSub = m_doc.m_pBlockCurr;
    pSub->m_pSubDoc->AddBlock(BLOCK_INPUT, 20, 20);
    CBlockUnit* pPort = pSub->m_pSubDoc->m_pBlockCurr;
    m_doc.AddBlock(BLOCK_FUNCTION, 10, 200);
    m_doc.m_pBlockCurr->m_sScript = "module [y] = Broken() { y = ; }";
    m_history.Record(m_doc, false);
    const std::string sBefore = Bytes(m_doc);
    Edit(5);
    ASSERT_TRUE(m_history.CanUndo());
    std::unique_ptr<CModelDoc> pDoc = m_history.Undo("", m_refused);
    ASSERT_NE(pDoc, nullptr) << m_refused.sWhy;
    EXPECT_EQ(Bytes(*pDoc), sBefore);
    const std::vector<CBlockUnit*> vBlocks = BlocksInSaveOrder(*pDoc);
    ASSERT_EQ(vBlocks.size(), 4u);
    EXPECT_EQ(vBlocks[0]->m_nSerial, pGain->m_nSerial);
    EXPECT_EQ(vBlocks[0]->m_sName, "Gain");
    EXPECT_EQ(vBlocks[0]->m_vOutput.size(), 1u);  // compiled
    EXPECT_EQ(vBlocks[1]->m_nSerial, pSub->m_nSerial);
    EXPECT_EQ(vBlocks[2]->m_nSerial, pPort->m_nSerial);
    EXPECT_EQ(vBlocks[1]->m_vInput.size(), 1u);  // the port block's, connected
    // Marked in error again, without the messages the user already has.
    EXPECT_NE(vBlocks[3]->m_bError, 0);
    EXPECT_TRUE(m_log.Messages().empty());
}

// Scripts of the rebuilt network include from the folder of the file shown.
TEST_F(HistoryTest, ARebuiltNetworkIncludesFromTheFolderOfTheFileShown)
{
    const std::string sFolder = ::testing::TempDir() + "undo-includes";
    std::filesystem::create_directories(sFolder);
    std::ofstream(sFolder + "/twice.txt") << "function v = twice(x) { v = 2 * x; }\n";
    m_doc.AddBlock(BLOCK_FUNCTION, 10, 10);
    m_doc.m_pBlockCurr->m_sScript = "include \"twice.txt\"\nmodule [y] = M(u) { y = twice(u); }";
    m_history.Record(m_doc, false);
    Edit(5);
    std::unique_ptr<CModelDoc> pDoc = m_history.Undo(sFolder + "/net.crv", m_refused);
    ASSERT_NE(pDoc, nullptr) << m_refused.sWhy;
    EXPECT_EQ(pDoc->FilePath(), sFolder + "/net.crv");
    EXPECT_EQ(pDoc->m_lBlockLst.front()->m_vOutput.size(), 1u);  // compiled
}

// More links than a file may hold can be drawn but not read back: the undo
// is refused with the loader's reason, and the history stays.
TEST_F(HistoryTest, AStateThatCannotBeLoadedLeavesTheHistoryAsItWas)
{
    for (size_t i = 0; i <= CModelDoc::kMaxLinks; i++) m_doc.AddLink(10, 10);
    m_history.Reset(m_doc);
    Edit(7);
    EXPECT_EQ(m_history.Undo("", m_refused), nullptr);
    EXPECT_EQ(m_refused.sWhy, "文件中的连线超过 20000 条");
    EXPECT_TRUE(m_history.CanUndo());
    EXPECT_FALSE(m_history.CanRedo());
    EXPECT_FALSE(m_history.IsSaved());
}

}  // namespace
