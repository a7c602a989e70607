// The check's own reasons for refusing a network: how a faulty link is named.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/CheckReport.h"
#include "TestHooks.h"

namespace {

// Gives a one-input module with an empty body; its module name is how the faults name the block,
// as Src, Dst, Two and Lag below.
std::string Script(const char* pName) { return std::string("module [y] = ") + pName + "(u)\r\n{\r\n}"; }

Point At(const CVariable* pPort) { return {pPort->m_nPortX, pPort->m_nPortY}; }

std::string Text(const Point& pt) { return "(" + std::to_string(pt.x) + ", " + std::to_string(pt.y) + ")"; }

// Makes one link: the first point starts it and each further point extends the link just started,
// so each call adds a single link.
void Draw(CModelDoc& doc, const std::vector<Point>& vPoints)
{
    doc.AddLink(vPoints[0].x, vPoints[0].y);
    for (size_t i = 1; i < vPoints.size(); i++) doc.AddCurrLinkPoint(vPoints[i].x, vPoints[i].y);
}

// The link faults only, as "nLink: where: text".
std::vector<std::string> LinkFaults(CModelDoc& doc)
{
    doc.Prepare();
    std::vector<std::string> vFaults;
    for (const CheckFailure& failure : SilentCheckFailures(doc, {}))
        if (failure.nLink >= 0)
            vFaults.push_back(std::to_string(failure.nLink) + ": " + failure.sWhere + ": " + failure.sText);
    return vFaults;
}

// Three blocks side by side, each with an input u on its left and an output
// y on its right.
struct ThreeBlocks {
    // Declared before doc, so it is constructed first and destroyed last, around every block added
    // below.
    MessageLog log;
    CModelDoc doc;
    // Blocks at x 0, 200 and 400 keep 200 apart, so drawn paths can pass between them; these
    // members are set in this order, after log and doc.
    const CBlockUnit* pSrc = AddFunctionBlock(doc, 0, Script("Src"));
    const CBlockUnit* pDst = AddFunctionBlock(doc, 200, Script("Dst"));
    const CBlockUnit* pTwo = AddFunctionBlock(doc, 400, Script("Two"));
    Point SrcY() const { return At(pSrc->m_vOutput[0]); }
    Point DstU() const { return At(pDst->m_vInput[0]); }
    Point TwoU() const { return At(pTwo->m_vInput[0]); }
    Point TwoY() const { return At(pTwo->m_vOutput[0]); }
    // From Src.y down, along and up to Two.y, clear of the blocks.
    void DrawOutputToOutput()
    {
        Draw(doc, {SrcY(), {SrcY().x + 20, SrcY().y}, {SrcY().x + 20, 300}, {TwoY().x + 20, 300},
                   {TwoY().x + 20, TwoY().y}, TwoY()});
    }
};

TEST(CheckReport, AFaultyLinkIsNamedByItsEnds)
{
    // A point the expected faults treat as touching no port.
    const Point ptLoose{600, 300};
    struct Case {
        const char* pName;
        std::function<void(ThreeBlocks&)> draw;
        std::function<std::vector<std::string>(const ThreeBlocks&)> expected;
    } cases[] = {
        {"end on nothing", [&](ThreeBlocks& n) { Draw(n.doc, {n.DstU(), ptLoose}); },
         [&](const ThreeBlocks&) {
             return std::vector<std::string>{"0: : link to Dst.u: its end at " + Text(ptLoose) + " is on no output"};
         }},
        {"start on nothing", [&](ThreeBlocks& n) { Draw(n.doc, {ptLoose, n.DstU()}); },
         [&](const ThreeBlocks&) {
             // Drawn the other way round, the link gets the same text: it is named by the input it
             // reaches, not by where drawing began.
             return std::vector<std::string>{"0: : link to Dst.u: its end at " + Text(ptLoose) + " is on no output"};
         }},
        {"input to input", [](ThreeBlocks& n) { Draw(n.doc, {n.DstU(), {n.DstU().x, 300}, {n.TwoU().x, 300}, n.TwoU()}); },
         [](const ThreeBlocks&) {
             return std::vector<std::string>{"0: : link between Dst.u and Two.u joins two inputs"};
         }},
        {"output to output", [](ThreeBlocks& n) { n.DrawOutputToOutput(); },
         [](const ThreeBlocks&) {
             return std::vector<std::string>{"0: : link between Src.y and Two.y joins two outputs"};
         }},
        {"branch off an invalid link",
         [](ThreeBlocks& n) {
             n.DrawOutputToOutput();
             // Starts on the first link's vertical leg at x SrcY.x + 20, so it branches off that
             // link; it is named from Src.y, where its parent begins, and is faulted for its
             // parent rather than for its own ends.
             Draw(n.doc, {{n.SrcY().x + 20, 200}, {n.DstU().x - 20, 200}, {n.DstU().x - 20, n.DstU().y}, n.DstU()});
         },
         [](const ThreeBlocks& n) {
             return std::vector<std::string>{"0: : link between Src.y and Two.y joins two outputs",
                                             "1: : link from Src.y to Dst.u: it branches off an invalid link at " +
                                                 Text({n.SrcY().x + 20, 200})};
         }},
    };
    for (const Case& c : cases) {
        // A fresh network per case, so links from one case never reach the next; pName labels any
        // failure.
        ThreeBlocks net;
        c.draw(net);
        EXPECT_EQ(LinkFaults(net.doc), c.expected(net)) << c.pName;
    }
}

// A sound link and a link from an output that ends on nothing are no fault.
TEST(CheckReport, ALinkFromAnOutputMayEndOnNothing)
{
    ThreeBlocks net;
    Draw(net.doc, {net.SrcY(), net.DstU()});
    // Runs right from Two.y to x 700 and stops there.
    Draw(net.doc, {net.TwoY(), {700, net.TwoY().y}});
    EXPECT_TRUE(LinkFaults(net.doc).empty());
}

TEST(CheckReport, ALinkInASubsystemIsNamedByPathsFromTheRoot)
{
    MessageLog log;
    CModelDoc doc;
    doc.AddBlock(BLOCK_SUBSYSTEM, 0, 0);
    // The subsystem just added is current; links are drawn in its own document while the check
    // runs from the root.
    CModelDoc& inner = *doc.m_pBlockCurr->m_pSubDoc;
    AddFunctionBlock(inner, 0, Script("Lag"));
    const Point ptU = At(inner.m_lBlockLst.back()->m_vInput[0]);
    Draw(inner, {{ptU.x - 50, ptU.y}, ptU});
    // The loose start lies 50 left of Lag.u; sWhere names the subsystem, and the port path starts
    // at it.
    EXPECT_EQ(LinkFaults(doc), std::vector<std::string>{"0: Subsystem: link to Subsystem/Lag.u: its end at " +
                                                        Text({ptU.x - 50, ptU.y}) + " is on no output"});
}

}  // namespace
