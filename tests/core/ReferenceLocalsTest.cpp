// The reference evaluator's locals: which cell a name means in scopes and
// frames, over the block's globals and ports.
#include <gtest/gtest.h>

#include <cmath>

#include "model/CBlockUnit.h"
#include "model/CVariable.h"
#include "ReferenceEvaluator.h"

namespace {

class ReferenceLocalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_block.AddGlobal(m_pGlobal = new CVariable("g"));
        m_block.AddInput(m_pInput = new CVariable("u"));
        m_block.AddOutput(new CVariable("g"));
    }
    // The value of the local a name means, NaN for a global or port, or -1
    // for none; each local is pushed with a value of its own.
    double Seen(const char* pName, bool bInnermost)
    {
        const double* pCell = m_locals.Find(pName, bInnermost);
        if (pCell == nullptr) return -1;
        if (pCell == &m_pGlobal->m_dValue || pCell == &m_pInput->m_dValue) return std::nan("");
        return *pCell;
    }

    CBlockUnit m_block{BLOCK_FUNCTION, 0, 0};
    CVariable* m_pGlobal = nullptr;
    CVariable* m_pInput = nullptr;
    ReferenceLocals m_locals{m_block};
};

TEST_F(ReferenceLocalsTest, InnermostScopeEndsAtAnyMark)
{
    m_locals.AddStack("a", 1);
    m_locals.PshStack();
    m_locals.AddStack("b", 2);
    EXPECT_EQ(Seen("b", true), 2);
    EXPECT_EQ(Seen("a", true), -1);
    EXPECT_EQ(Seen("g", true), -1);
    EXPECT_EQ(Seen("a", false), 1);
}

TEST_F(ReferenceLocalsTest, TopLevelTakesInTheBlocksVariables)
{
    m_locals.AddStack("a", 1);
    EXPECT_EQ(Seen("a", true), 1);
    EXPECT_EQ(m_locals.Find("g", true), &m_pGlobal->m_dValue);  // globals before outputs
    EXPECT_EQ(m_locals.Find("u", true), &m_pInput->m_dValue);
    EXPECT_EQ(m_locals.Find("never named", false), nullptr);
}

TEST_F(ReferenceLocalsTest, FrameHidesTheCallersLocals)
{
    m_locals.AddStack("a", 1);
    m_locals.PshHeap();
    m_locals.AddStack("x", 2);
    EXPECT_EQ(Seen("a", false), -1);
    EXPECT_EQ(Seen("x", false), 2);
    EXPECT_EQ(m_locals.Find("g", false), &m_pGlobal->m_dValue);
    EXPECT_EQ(m_locals.Find("u", false), &m_pInput->m_dValue);
    m_locals.AddStack("g", 3);
    EXPECT_EQ(Seen("g", false), 3);
}

TEST_F(ReferenceLocalsTest, PopsDownToTheMatchingMark)
{
    m_locals.AddStack("a", 1);
    m_locals.PshStack();
    m_locals.AddStack("b", 2);
    m_locals.PopStack();
    EXPECT_EQ(Seen("b", false), -1);
    EXPECT_EQ(Seen("a", true), 1);  // no mark left

    m_locals.PshHeap();
    m_locals.AddStack("p", 3);
    m_locals.PshStack();
    m_locals.AddStack("q", 4);
    m_locals.PopHeap();
    EXPECT_EQ(Seen("q", false), -1);
    EXPECT_EQ(Seen("p", false), -1);
    EXPECT_EQ(Seen("a", false), 1);

    m_locals.PshHeap();
    m_locals.PopStack();  // passes the frame mark: no scope mark below
    EXPECT_EQ(Seen("a", false), -1);
}

TEST_F(ReferenceLocalsTest, PoppingUncoversTheHiddenLocal)
{
    m_locals.AddStack("a", 1);
    m_locals.PshStack();
    m_locals.AddStack("a", 2);
    m_locals.PshHeap();
    m_locals.AddStack("a", 3);
    EXPECT_EQ(Seen("a", false), 3);
    m_locals.PopHeap();
    EXPECT_EQ(Seen("a", false), 2);
    EXPECT_EQ(Seen("a", true), 2);
    m_locals.PopStack();
    EXPECT_EQ(Seen("a", true), 1);
}

}  // namespace
