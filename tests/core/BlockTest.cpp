// Variables, ports and blocks: geometry, hit tests, lists, lookup, compile and check.
#include <gtest/gtest.h>

#include <string>

#include "script/Statement.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CVariable.h"
#include "model/BlockScriptHost.h"
#include "model/CModelDoc.h"
#include "model/CoreHooks.h"
#include "TestHooks.h"

namespace {

TEST(Variable, StartsAsALocalAtZeroWithoutAColour)
{
    // A fresh variable is an unplaced local: port place (0, 0), no label width, no link.
    CVariable var("v");
    EXPECT_EQ(var.m_nKind, VAR_LOCAL);
    EXPECT_EQ(var.m_nColor, kNoColor);
    EXPECT_EQ(var.m_dValue, 0.0);
    EXPECT_EQ(var.m_nPortX, 0);
    EXPECT_EQ(var.m_nPortY, 0);
    EXPECT_EQ(var.m_nLabelWidth, 0);
    EXPECT_EQ(var.m_pLink, nullptr);
}

TEST(Variable, PortStubSticksOutOnItsSide)
{
    struct Case {
        int nKind;
        int nX;
        int nY;
    };
    const Case vCases[] = {{VAR_INPUT, 90, 50}, {VAR_OUTPUT, 110, 50}, {VAR_LOCAL, 0, 0},
                           {VAR_GLOBAL, 0, 0}, {VAR_SCOPE_MARK, 0, 0}, {VAR_FRAME_MARK, 0, 0}};
    for (const Case& c : vCases) {
        CVariable var;
        var.m_nKind = c.nKind;
        // InitIOPort puts an input 10 left of the given point and an output 10 right of it; every
        // other kind keeps (0, 0).
        var.InitIOPort(100, 50);
        EXPECT_EQ(var.m_nPortX, c.nX) << c.nKind;
        EXPECT_EQ(var.m_nPortY, c.nY) << c.nKind;
    }
}

TEST(Variable, DeletingAPortClearsOnlyItsEndOfTheLink)
{
    CVariable* pOut = new CVariable("o");
    CVariable in("i");
    CLinkUnit link(0, 0);
    link.m_pPortStart = pOut;
    link.m_pPortEnd = &in;
    pOut->m_pLink = &link;
    // The port's destructor clears the link's start through m_pLink and leaves its end alone.
    delete pOut;
    EXPECT_EQ(link.m_pPortStart, nullptr);
    EXPECT_EQ(link.m_pPortEnd, &in);
    link.m_pPortEnd = nullptr;
}

// A function block with one input "Input" and one output "Output" whose
// labels measured 30 and 40 pixels and whose title measured 50.
std::unique_ptr<CBlockUnit> MeasuredDefaultBlock(int x, int y)
{
    // The label and title widths are set by hand, so the size rules are tested without measuring
    // any text.
    auto pBlock = std::make_unique<CBlockUnit>(BLOCK_FUNCTION, x, y);
    pBlock->AddInput(new CVariable("Input"));
    pBlock->AddOutput(new CVariable("Output"));
    pBlock->m_vInput[0]->m_nLabelWidth = 30;
    pBlock->m_vOutput[0]->m_nLabelWidth = 40;
    pBlock->m_nTitleWidth = 50;
    return pBlock;
}

TEST(Block, NewBlockIsTheMinimumSizeWithDefaultPlacements)
{
    // A new block is 10 by 20; its editor and scope windows start at the default position with a
    // size of 640 by 480.
    CBlockUnit block(BLOCK_TEXT, 30, 40);
    EXPECT_EQ(block.m_rcBlock.x, 30);
    EXPECT_EQ(block.m_rcBlock.y, 40);
    EXPECT_EQ(block.m_rcBlock.width, 10);
    EXPECT_EQ(block.m_rcBlock.height, 20);
    EXPECT_EQ(block.m_rcEditor.x, kUseDefault);
    EXPECT_EQ(block.m_rcScope.y, kUseDefault);
    EXPECT_EQ(block.m_rcScope.width, 640);
    EXPECT_EQ(block.m_rcEditor.height, 480);
}

TEST(Block, MinimumSizeAndPortLayout)
{
    std::unique_ptr<CBlockUnit> pBlock = MeasuredDefaultBlock(100, 50);
    // The minimum width is the two labels of one row plus a margin: 30 + 40 + 10 = 80, more than
    // the title's 50 + 10; the height is the title row plus one port row of 20.
    EXPECT_EQ(pBlock->GetMinWidth(), 80);
    EXPECT_EQ(pBlock->GetMinHeight(), 40);
    pBlock->m_rcBlock.width = 80;
    pBlock->InitBlock();
    // With the block at (100, 50) and 80 wide, the input stub is at 100 - 10 = 90, the output at
    // 100 + 80 + 10 = 190, and the first port row at 50 + 30 = 80.
    EXPECT_EQ(pBlock->m_vInput[0]->m_nPortX, 90);
    EXPECT_EQ(pBlock->m_vInput[0]->m_nPortY, 80);
    EXPECT_EQ(pBlock->m_vOutput[0]->m_nPortX, 190);
    EXPECT_EQ(pBlock->m_vOutput[0]->m_nPortY, 80);
}

TEST(Block, PortBlockShowsOneSideOnly)
{
    CBlockUnit block(BLOCK_INPUT, 100, 50);
    block.AddInput(new CVariable("In"));
    block.AddOutput(new CVariable("In"));
    // The input label is far wider than the block, yet the minimum width is 20 + 10 = 30, so only
    // the shown (output) side counts.
    block.m_vInput[0]->m_nLabelWidth = 500;
    block.m_vOutput[0]->m_nLabelWidth = 20;
    block.m_rcBlock.width = 40;
    EXPECT_EQ(block.GetMinHeight(), 20);
    EXPECT_EQ(block.GetMinWidth(), 30);
    block.InitBlock();
    // The output lands at 100 + 40 + 10 = 150, and its row at 50 + 10 = 60, the first row of a
    // port block.
    EXPECT_EQ(block.m_vOutput[0]->m_nPortX, 150);
    EXPECT_EQ(block.m_vOutput[0]->m_nPortY, 60);
    EXPECT_EQ(block.m_vInput[0]->m_nPortX, 0);  // the hidden side stays put
    block.SizeBlock(200, 200);
    // Sizing asks for 200 by 200, but a port block keeps its single-row height of 20.
    EXPECT_EQ(block.m_rcBlock.height, 20);
}

TEST(Block, SnapsToTheGridAndClampsAtZero)
{
    CBlockUnit block(BLOCK_TEXT, 0, 0);
    block.m_rcBlock = Rect{-7, 24, 86, 35};
    // Each value goes to the nearest multiple of 10, and x is then held at 0: -7 would round to
    // -10.
    block.RoundBlock();
    EXPECT_EQ(block.m_rcBlock.x, 0);
    EXPECT_EQ(block.m_rcBlock.y, 20);
    EXPECT_EQ(block.m_rcBlock.width, 90);
    EXPECT_EQ(block.m_rcBlock.height, 40);
    block.m_rcBlock = Rect{14, 15, 4, 5};
    // 14 goes to 10 and 15 to 20, so a half rounds up; 4 rounds to a width of 0, which is kept.
    block.RoundBlock();
    EXPECT_EQ(block.m_rcBlock.x, 10);
    EXPECT_EQ(block.m_rcBlock.y, 20);
    EXPECT_EQ(block.m_rcBlock.width, 0);
    EXPECT_EQ(block.m_rcBlock.height, 10);
}

TEST(Block, HitTests)
{
    CBlockUnit block(BLOCK_TEXT, 0, 0);
    block.m_rcBlock = Rect{10, 20, 100, 50};
    struct Case {
        int x, y;
        bool bBlock, bTitle, bSizeBox;
    };
    // The rectangle (10, 20, 100, 50) includes (109, 69) but excludes x = 110; the title is the
    // 20-pixel band y 20 to 39; the size box is x 102 to 107 and y 62 to 67, ending two pixels in
    // from the last corner pixel.
    const Case vCases[] = {
        {10, 20, true, true, false},      {109, 69, true, false, false},   {110, 20, false, false, false},
        {10, 39, true, true, false},      {10, 40, true, false, false},    {102, 62, true, false, true},
        {107, 67, true, false, true},     {108, 68, true, false, false},   {101, 62, true, false, false},
    };
    for (const Case& c : vCases) {
        EXPECT_EQ(block.SelectBlock(c.x, c.y), c.bBlock) << c.x << "," << c.y;
        EXPECT_EQ(block.OverTitle(c.x, c.y), c.bTitle) << c.x << "," << c.y;
        EXPECT_EQ(block.OverSizeBox(c.x, c.y), c.bSizeBox) << c.x << "," << c.y;
    }
}

TEST(Block, BoxSelectionNeedsPositiveOverlap)
{
    CBlockUnit block(BLOCK_TEXT, 0, 0);
    block.m_rcBlock = Rect{10, 10, 20, 20};
    struct Case {
        Rect rc;
        int bSelected;
    };
    // Touching an edge is not overlap: width 10 from x 0 ends just at the block's left side, and a
    // rectangle with negative width selects nothing; a single shared pixel, as at (10, 10) or (29,
    // 29), is enough.
    const Case vCases[] = {{{0, 0, 11, 11}, 1}, {{0, 0, 10, 40}, 0}, {{30, 10, 5, 5}, 0},
                           {{29, 29, 1, 1}, 1}, {{40, 40, -20, -20}, 0}, {{0, 0, 100, 100}, 1}};
    for (const Case& c : vCases) {
        // The flag is first set to the opposite of the expected result, so each case shows
        // BoxSelection writes it both ways.
        block.m_bSelected = !c.bSelected;
        block.BoxSelection(c.rc);
        EXPECT_EQ(block.m_bSelected, c.bSelected) << c.rc.x << "," << c.rc.y << "," << c.rc.width;
    }
}

TEST(Block, PortHitSquareAndOrder)
{
    CBlockUnit block(BLOCK_FUNCTION, 0, 0);
    block.AddInput(new CVariable("a"));
    block.AddOutput(new CVariable("b"));
    block.m_vInput[0]->m_nPortX = 50;
    block.m_vInput[0]->m_nPortY = 50;
    block.m_vOutput[0]->m_nPortX = 52;
    block.m_vOutput[0]->m_nPortY = 52;
    // A port is hit from 5 before it up to 4 past it on each axis: 45 hits the port at 50, and 56
    // hits the port at 52, but 57 misses it.
    EXPECT_EQ(block.GetIOPort(45, 45), block.m_vInput[0]);
    EXPECT_EQ(block.GetIOPort(52, 52), block.m_vInput[0]);  // inputs first
    EXPECT_EQ(block.GetIOPort(56, 56), block.m_vOutput[0]);
    EXPECT_EQ(block.GetIOPort(57, 50), nullptr);
    block.m_vInput[0]->m_nPortX = 0;
    block.m_vInput[0]->m_nPortY = 0;
    // A port at (0, 0) is an unplaced port and is never hit, even at its own position.
    EXPECT_EQ(block.GetIOPort(0, 0), nullptr);
}

class BlockLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global and the output share the name "g", so a lookup by that name shows which list
        // is searched first.
        m_block.AddGlobal(m_pGlobal = new CVariable("g"));
        m_block.AddInput(m_pInput = new CVariable("u"));
        m_block.AddOutput(m_pOutput = new CVariable("g"));
    }

    CBlockUnit m_block{BLOCK_FUNCTION, 0, 0};
    CVariable* m_pGlobal = nullptr;
    CVariable* m_pInput = nullptr;
    CVariable* m_pOutput = nullptr;
};

TEST_F(BlockLookup, GlobalsComeBeforePorts)
{
    EXPECT_EQ(m_block.GetVariable("g"), m_pGlobal);
    EXPECT_EQ(m_block.GetVariable("u"), m_pInput);
    EXPECT_EQ(m_block.GetVariable("never named"), nullptr);
}

// Removing the first variable of a name makes the next one of that name, in
// list order, the one found; lists are still searched globals first.
TEST_F(BlockLookup, DeletingTheFirstOfANameUncoversTheNext)
{
    CVariable* pSecondInput = new CVariable("u");
    m_block.AddInput(pSecondInput);
    EXPECT_EQ(m_block.GetVariable("u"), m_pInput);
    m_block.DelInput(m_pInput);
    EXPECT_EQ(m_block.GetVariable("u"), pSecondInput);
    m_block.DelInput(pSecondInput);
    EXPECT_EQ(m_block.GetVariable("u"), nullptr);
    m_block.AddInput(m_pInput);
    EXPECT_EQ(m_block.GetVariable("u"), m_pInput);
    // DelInput does not free what it removes, so the test frees the input that is no longer in the
    // block.
    delete pSecondInput;

    m_block.DelGlobal(m_pGlobal);
    EXPECT_EQ(m_block.GetVariable("g"), m_pOutput);
    // Once the global is gone, lookup by the output's symbol agrees with lookup by name.
    EXPECT_EQ(m_block.FindStatic(m_pOutput->m_nSym), m_pOutput);
    CVariable* pNewGlobal = new CVariable("g");
    m_block.AddGlobal(pNewGlobal);
    EXPECT_EQ(m_block.GetVariable("g"), pNewGlobal);
    // The old global was only removed, not freed, so the test frees it; the new global now belongs
    // to the block.
    delete m_pGlobal;
}

TEST_F(BlockLookup, DelRemovesWithoutDeleting)
{
    CVariable other("o");
    // Removing a variable the block does not hold leaves the list unchanged.
    m_block.DelInput(&other);
    EXPECT_EQ(m_block.m_vInput.size(), 1u);
    m_block.DelOutput(m_pOutput);
    EXPECT_TRUE(m_block.m_vOutput.empty());
    delete m_pOutput;
}

TEST(BlockLibrary, FirstOfTwoNamesWins)
{
    MessageLog log;
    CBlockUnit block(BLOCK_FUNCTION, 0, 0);
    BlockScriptHost host(block);
    stmt* pFirst = stmt_new(STMT_BLOCK);
    stmt* pSecond = stmt_new(STMT_BLOCK);
    host.SetFunction("f", pFirst);
    host.SetFunction("f", pSecond);
    // A second definition of a name does not replace the first, and an unknown name gives nullptr.
    EXPECT_EQ(host.GetFunction("f"), pFirst);
    EXPECT_EQ(host.GetFunction("g"), nullptr);
}

// A name taken long before, or in another list, is still found taken.
TEST(BlockCompile, NamesTakenLongBeforeAreReported)
{
    std::string sMany;
    for (int i = 0; i < 2000; i++) {
        std::string sIndex = std::to_string(i);
        sMany += "var g" + sIndex + ";\nfunction r = f" + sIndex + "(x) { r = x; }\n";
    }
    struct Case {
        std::string sScript;
        const char* pMessage;
    };
    const Case vCases[] = {
        {sMany + "var g1234;", "Error: Global variable 'g1234' exists.\n"},
        {sMany + "module [y, g7] = M() { }", "Error: Output variable 'g7' exists.\n"},
        {sMany + "function r = f1500(x) { r = 2; }", "Error: Function 'f1500' already defined.\n"},
        {"module [y] = M(k) { }\nvar k;", "Error: Global variable 'k' exists.\n"},
        {"var k;\nmodule [y] = M(k) { }", "Error: input variable 'k' exists.\n"},
        {"module [k] = M(k) { }", "Error: input variable 'k' exists.\n"},
    };
    for (const Case& c : vCases) {
        MessageLog log;
        std::unique_ptr<CBlockUnit> pBlock = CompileScript(c.sScript);
        // Each clash marks the block in error and writes exactly one message; the message names
        // the kind of the later declaration, so "var k" after an input k is reported as a global,
        // and before one as an input.
        EXPECT_EQ(pBlock->m_bError, 1) << c.pMessage;
        ASSERT_EQ(log.Messages().size(), 1u) << c.pMessage;
        EXPECT_EQ(log.Messages()[0].sText, c.pMessage);
    }
}

TEST(BlockCompile, RecompileForgetsTheOldNames)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock =
        CompileScript("module [y] = A(u) { y = f(u); }\nvar k;\nfunction r = f(x) { r = x; }");
    pBlock->m_sScript = "module [k] = B(y) { k = f(y); }\nvar u;\nfunction r = f(x) { r = x * 2; }";
    ASSERT_EQ(pBlock->Compile(), 1);
    EXPECT_TRUE(log.Messages().empty());
    // The old script's roles are swapped in the new one, so a compile without messages, with each
    // name taking its new kind, shows that nothing of the old names remains.
    EXPECT_EQ(pBlock->GetVariable("k")->m_nKind, VAR_OUTPUT);
    EXPECT_EQ(pBlock->GetVariable("y")->m_nKind, VAR_INPUT);
    EXPECT_EQ(pBlock->GetVariable("u")->m_nKind, VAR_GLOBAL);
    ASSERT_EQ(pBlock->m_vLibrary.size(), 1u);
    EXPECT_EQ(pBlock->GetLibrary("f"), pBlock->m_vLibrary[0].m_pBody);
    pBlock->GetVariable("y")->m_dValue = 3;
    EXPECT_EQ(RunOnce(*pBlock), 1);
    // The library holds only the new f, so y = 3 gives k = f(3) = 3 * 2 = 6.
    EXPECT_EQ(ValueOf(*pBlock, "k"), 6);
}

TEST(BlockServices, ColourIsAlwaysOpaque)
{
    MessageLog log;
    CBlockUnit block(BLOCK_FUNCTION, 0, 0);
    BlockScriptHost host(block);
    host.AddModuleOutput("y");
    EXPECT_TRUE(host.SetPortColor("y", 0x00FF00));
    EXPECT_FALSE(host.SetPortColor("z", 0x00FF00));
    // The alpha byte is always forced to full: 0x00FF00 is stored as 0xFF00FF00; a port name that
    // does not exist is refused with false.
    EXPECT_EQ(block.m_vOutput[0]->m_nColor, 0xFF00FF00u);
}

TEST(BlockCompile, FailedScriptStillGetsTimeAndDtime)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("var k;\nmodule [y] = M( {");
    EXPECT_EQ(pBlock->m_bError, 1);
    // Parsing fails, yet k is at index 0 and TIME and DTIME follow it; Check still fails because
    // the error flag is set.
    ASSERT_EQ(pBlock->m_vGlobal.size(), 3u);
    EXPECT_EQ(pBlock->m_vGlobal[1]->m_sName, "TIME");
    EXPECT_EQ(pBlock->m_vGlobal[2]->m_sName, "DTIME");
    EXPECT_EQ(pBlock->Check(), 0);
}

TEST(BlockCompile, RecompileReplacesPortsAndTakesTheNewName)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [y] = A(u) { y = u; }");
    pBlock->m_sScript = "module [z, w] = B() { z = 1; }";
    EXPECT_EQ(pBlock->Compile(), 1);
    EXPECT_EQ(pBlock->m_sName, "B");
    EXPECT_TRUE(pBlock->m_vInput.empty());
    EXPECT_EQ(pBlock->m_vOutput.size(), 2u);
    // Two globals are left, the count a script with no var declarations gets, so the old ports and
    // globals are all gone.
    EXPECT_EQ(pBlock->m_vGlobal.size(), 2u);
}

TEST(BlockCheck, UnlinkedInputsFailExceptOnInputPorts)
{
    struct Case {
        unsigned nType;
        int bLinked;
        int nExpected;
    };
    // An unlinked input fails Check on output and function blocks but not on an input port block;
    // a comment has no ports and passes.
    const Case vCases[] = {{BLOCK_OUTPUT, 0, 0}, {BLOCK_OUTPUT, 1, 1}, {BLOCK_INPUT, 0, 1},
                           {BLOCK_FUNCTION, 0, 0}, {BLOCK_FUNCTION, 1, 1}, {BLOCK_TEXT, 0, 1}};
    for (const Case& c : vCases) {
        CBlockUnit block(c.nType, 0, 0);
        CLinkUnit link;
        if (c.nType != BLOCK_TEXT) {
            block.AddInput(new CVariable("p"));
            block.AddOutput(new CVariable("p"));
            if (c.bLinked) block.m_vInput[0]->m_pLink = &link;
        }
        EXPECT_EQ(block.Check(), c.nExpected) << c.nType << "," << c.bLinked;
        EXPECT_EQ(block.m_bError, !c.nExpected) << c.nType << "," << c.bLinked;
        // The link is a local declared after the block and is destroyed first, so the input is
        // emptied before it can point at a destroyed link.
        if (c.nType != BLOCK_TEXT) block.m_vInput[0]->m_pLink = nullptr;
    }
}

TEST(BlockCheck, ErrorStaysUntilTheNextCompile)
{
    CBlockUnit block(BLOCK_OUTPUT, 0, 0);
    block.AddInput(new CVariable("p"));
    block.AddOutput(new CVariable("p"));
    EXPECT_EQ(block.Check(), 0);
    CLinkUnit link;
    block.m_vInput[0]->m_pLink = &link;
    // Linking the input does not clear the error that the failed Check set; only the next Compile
    // does, and Check passes after it.
    EXPECT_EQ(block.Check(), 0);
    EXPECT_EQ(block.Compile(), 1);
    EXPECT_EQ(block.Check(), 1);
    block.m_vInput[0]->m_pLink = nullptr;
}

TEST(Assertion, ReportsTheConditionAndExits)
{
    // The path is cut after its last "/src/" and the extension is dropped.
    EXPECT_EQ(AssertSourcePath("/x/src/Graphics/CModelDoc.cpp"), "Graphics/CModelDoc");
    EXPECT_EQ(AssertSourcePath("/a/src/b/src/Compiler/Syntax.y"), "Compiler/Syntax");
    CModelDoc doc;
    // With no current block, SizeCurrBlock trips its assertion: the program writes the shown text,
    // with whatever number follows the source path, and exits with code 255.
    EXPECT_EXIT(doc.SizeCurrBlock(1, 1), ::testing::ExitedWithCode(255),
                "ASSERT: Error: You have encountered a assertion error, please\nreport to our developer if this "
                "error continues.\n\nThe Content Is:\n\ncore/model/CModelDoc:[0-9]+: ASSERT: 'm_pBlockCurr == NULL'\n\n"
                "This program will now exit !");
}

}  // namespace
