// The layout pass: text measured with the block font table, blocks grown to
// their text and ports placed on their edges, the same in every program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/BlockLayout.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/TextWidth.h"

namespace {

// Widths the desktop program's text layout gives for these strings in the
// block font, truncated to whole pixels.
TEST(TextWidth, MatchesTheCanvasFont)
{
    struct Case {
        const char* pText;
        int nRegular, nBold;
    } cases[] = {
        {"", 0, 0},
        {"Sum", 25, 28},
        {"in1", 17, 20},
        {"PID controller", 78, 91},
        {"A very long block title indeed", 166, 189},
        {"out_signal_long_name", 129, 149},
        {"Ampl\xC3\xA9titude", 68, 80},
        {"\xE6\x96\x87\xE4\xBB\xB6", 26, 26},  // two CJK ideographs, full width each
        {"\xE6\x8E\xA7\xE5\x88\xB6\xE5\x99\xA8 PID", 63, 67},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextWidth(c.pText, TextStyle::kRegular), c.nRegular) << c.pText;
        EXPECT_EQ(TextWidth(c.pText, TextStyle::kBold), c.nBold) << c.pText;
    }
}

// Each byte that starts no valid character is one replacement character;
// a valid sequence is one character whatever its length.
TEST(TextWidth, DecodesUtf8AndReplacesWhatIsInvalid)
{
    const std::string sReplacement = "\xEF\xBF\xBD";
    auto Width = [](const std::string& s) { return TextWidth(s, TextStyle::kRegular); };
    struct Case {
        const char* pName;
        std::string sText;
        std::string sMeasuredAs;
    } cases[] = {
        {"two-byte letter", "\xC3\xA9", "e"},  // Tahoma's accented e is as wide as e
        {"stray continuation byte", "a\x80z", "a" + sReplacement + "z"},
        {"byte that starts nothing", "\xFF", sReplacement},
        {"overlong slash", "\xC0\xAF", sReplacement + sReplacement},
        {"surrogate", "\xED\xA0\x80", sReplacement + sReplacement + sReplacement},
        {"cut-off ideograph", "\xE6\x96", sReplacement + sReplacement},
        {"ideograph cut by a letter", "\xE6\x96x", sReplacement + sReplacement + "x"},
        {"past Unicode", "\xF4\x90\x80\x80", sReplacement + sReplacement + sReplacement + sReplacement},
    };
    for (const Case& c : cases) EXPECT_EQ(Width(c.sText), Width(c.sMeasuredAs)) << c.pName;
    EXPECT_GT(Width(sReplacement), 0);
    // A character neither font has, such as an emoji, takes the CJK full width.
    EXPECT_EQ(Width("\xF0\x9F\x98\x80"), 13);
}

TEST(TextWidth, ALineBreakStartsANewLineAndTheWidestCounts)
{
    const int nWide = TextWidth("A very long block title indeed", TextStyle::kRegular);
    EXPECT_EQ(TextWidth("Sum\nA very long block title indeed\nx", TextStyle::kRegular), nWide);
    EXPECT_EQ(TextWidth("A very long block title indeed\n", TextStyle::kRegular), nWide);
}

TEST(TextWidth, StopsAtItsLimit)
{
    const std::string sHuge(std::size_t{64} << 20, 'W');
    EXPECT_EQ(TextWidth(sHuge, TextStyle::kBold), kMaxTextWidth);
}

// A block at (100, 40) of the given width and height 20, with the given
// title and port names; function and subsystem blocks show all ports.
std::unique_ptr<CBlockUnit> Block(unsigned nType, int nWidth, const char* pTitle,
                                  const std::vector<const char*>& vInputs, const std::vector<const char*>& vOutputs)
{
    auto pBlock = std::make_unique<CBlockUnit>();
    pBlock->m_nType = nType;
    pBlock->m_sName = pTitle;
    pBlock->m_rcBlock = Rect{100, 40, nWidth, 20};
    for (const char* pName : vInputs) pBlock->AddInput(new CVariable(pName));
    for (const char* pName : vOutputs) pBlock->AddOutput(new CVariable(pName));
    return pBlock;
}

TEST(BlockLayout, GrowsABlockToItsTextAndPlacesItsPortsOnTheEdges)
{
    struct Case {
        const char* pName;
        unsigned nType;
        int nWidth;
        const char* pTitle;
        std::vector<const char*> vInputs, vOutputs;
        int nLaidWidth, nLaidHeight;
    } cases[] = {
        // "Sum" is 28 pixels bold: 38 with the margin, 40 on the grid.
        {"narrow function block", BLOCK_FUNCTION, 10, "Sum", {"a"}, {"y"}, 40, 40},
        // 91 + 10 rounds down to the grid, as the canvas always did.
        {"long title rounds to the nearer line", BLOCK_FUNCTION, 10, "PID controller", {}, {"u"}, 100, 40},
        // Labels of one row add up: 17 + 129 + 10.
        {"labels of a row side by side", BLOCK_SUBSYSTEM, 10, "S", {"in1", "x"}, {"out_signal_long_name"}, 160, 60},
        {"CJK title", BLOCK_SUBSYSTEM, 10, "\xE6\x96\x87\xE4\xBB\xB6", {}, {}, 40, 20},
        {"wide enough stays", BLOCK_FUNCTION, 300, "PID controller", {"in1"}, {"y"}, 300, 40},
        // A comment's text is regular and its widest line counts.
        {"comment", BLOCK_TEXT, 10, "Sum\nA very long block title indeed", {}, {}, 180, 20},
        // An input port block shows its output only, labelled with its name.
        {"input port block", BLOCK_INPUT, 10, "out_signal_long_name", {"out_signal_long_name"},
         {"out_signal_long_name"}, 140, 20},
    };
    for (const Case& c : cases) {
        auto pBlock = Block(c.nType, c.nWidth, c.pTitle, c.vInputs, c.vOutputs);
        LayOutBlock(*pBlock);
        const Rect& rc = pBlock->m_rcBlock;
        EXPECT_EQ(rc.width, c.nLaidWidth) << c.pName;
        EXPECT_EQ(rc.height, c.nLaidHeight) << c.pName;
        const int nFirstRow = pBlock->IsPortBlock() ? 50 : 70;
        if (c.nType != BLOCK_INPUT) {
            for (size_t i = 0; i < pBlock->m_vInput.size(); i++) {
                EXPECT_EQ(pBlock->m_vInput[i]->m_nPortX, 90) << c.pName;
                EXPECT_EQ(pBlock->m_vInput[i]->m_nPortY, nFirstRow + 20 * static_cast<int>(i)) << c.pName;
            }
        }
        for (size_t j = 0; j < pBlock->m_vOutput.size(); j++) {
            EXPECT_EQ(pBlock->m_vOutput[j]->m_nPortX, 100 + c.nLaidWidth + 10) << c.pName;
            EXPECT_EQ(pBlock->m_vOutput[j]->m_nPortY, nFirstRow + 20 * static_cast<int>(j)) << c.pName;
        }
    }
}

TEST(BlockLayout, AnInputPortBlockLeavesItsHiddenSideAlone)
{
    auto pBlock = Block(BLOCK_INPUT, 10, "u", {"u"}, {"u"});
    LayOutBlock(*pBlock);
    EXPECT_EQ(pBlock->m_vInput[0]->m_nLabelWidth, 0);
    EXPECT_EQ(pBlock->m_vInput[0]->m_nPortX, 0);
    EXPECT_EQ(pBlock->m_vInput[0]->m_nPortY, 0);
}

// The document lays blocks out where their geometry changes, so a link drawn
// to where a port shows connects without any window.
TEST(BlockLayout, TheDocumentLaysOutAfterEdits)
{
    CModelDoc doc;
    doc.AddBlock(BLOCK_OUTPUT, 400, 40);
    CBlockUnit* pSink = doc.m_pBlockCurr;
    doc.AddBlock(BLOCK_SUBSYSTEM, 100, 40);
    CBlockUnit* pMiddle = doc.m_pBlockCurr;
    doc.AddBlock(BLOCK_INPUT, 20, 20);
    doc.RenameBlock(doc.m_pBlockCurr, "far");

    doc.RenameBlock(pMiddle, "A very long block title indeed");
    EXPECT_EQ(pMiddle->m_rcBlock.width, 200);
    pMiddle->m_pSubDoc->AddBlock(BLOCK_OUTPUT, 20, 20);
    pMiddle->m_pSubDoc->RenameBlock(pMiddle->m_pSubDoc->m_pBlockCurr, "y");
    ASSERT_EQ(pMiddle->m_vOutput.size(), 1u);
    const CVariable* pOut = pMiddle->m_vOutput[0];
    EXPECT_EQ(pOut->m_nPortX, 100 + 200 + 10);
    EXPECT_EQ(pOut->m_nPortY, 70);

    doc.CleanSelection();
    doc.Selected(150, 45, 0);
    doc.MoveSelection(7, 3);
    EXPECT_EQ(pOut->m_nPortX, 317);
    doc.RoundSelection();
    EXPECT_EQ(pOut->m_nPortX, 320);
    EXPECT_EQ(pOut->m_nPortY, 70);

    doc.AddLink(pOut->m_nPortX, pOut->m_nPortY);
    doc.AddCurrLinkPoint(pSink->m_vInput[0]->m_nPortX, pSink->m_vInput[0]->m_nPortY);
    doc.Update();
    EXPECT_EQ(doc.m_pLinkCurr->m_pPortStart, pOut);
    EXPECT_EQ(doc.m_pLinkCurr->m_pPortEnd, pSink->m_vInput[0]);
}

}  // namespace
