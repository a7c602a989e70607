// Drawing of blocks, ports and links: colours, widths, handles and dots, where
// the model's layout put them; drawing changes nothing.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

#include "DrawingFixture.h"
#include "FrameFixture.h"
#include "model/BlockLayout.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "platform/Font.h"
#include "platform/FontFamily.h"
#include "platform/StringFormat.h"
#include "windows/Rendering.h"

namespace {

// Opaque ARGB colours the drawing is expected to produce; the top byte 0xFF is full alpha, the
// rest is red, green and blue.
constexpr ARGB kBlack = 0xFF000000;
constexpr ARGB kLightRed = 0xFFFF6464;
constexpr ARGB kMediumBlue = 0xFF6464FF;
constexpr ARGB kGrey = 0xFF969696;
// Taken as an untouched pixel: DrawView clears to it, and the width checks count any other colour
// as ink.
constexpr ARGB kWhite = 0xFFFFFFFF;

// Formats a colour as eight upper-case hex digits, so a failed comparison prints a readable
// colour; kLightRed, for instance, becomes "FFFF6464".
std::string Hex(ARGB c)
{
    char sz[16];
    // Sixteen bytes hold the eight digits and the terminating NUL with room to spare.
    std::snprintf(sz, sizeof sz, "%08X", c);
    return sz;
}

// Tests that draw into the fixture's canvas through m_pGraphics and read pixels back.
class RenderTest : public DrawingTest {
protected:
    // Each test starts on a 240 by 140 canvas. Tests with several cases call Reset again for each
    // case, so no case sees the pixels of the one before.
    void SetUp() override { Reset(240, 140); }

    // A block with no ports, so nothing but its body is drawn.
    std::unique_ptr<CBlockUnit> Block(unsigned nType, Rect rc)
    {
        // Rect takes x, y, width and height, so Rect{20, 20, 100, 60} spans x 20 to 120 and y 20
        // to 80.
        auto pBlock = std::make_unique<CBlockUnit>();
        pBlock->m_nType = nType;
        pBlock->m_rcBlock = rc;
        return pBlock;
    }

    // The pixel when the drawing is done.
    ARGB Pixel(int x, int y) { return Finish().GetPixel(x, y); }
};

// Each case gives a block type and the fill its body must show.
TEST_F(RenderTest, BlockFillFollowsItsType)
{
    struct Case {
        const char* pName;
        unsigned nType;
        ARGB nFill;
    } cases[] = {
        {"function", BLOCK_FUNCTION, 0xFFDCDCFF}, {"subsystem", BLOCK_SUBSYSTEM, 0xFFFFDCDC},
        {"text", BLOCK_TEXT, 0xFFFFFFE6},         {"input port", BLOCK_INPUT, 0xFFFFFFDC},
        {"output port", BLOCK_OUTPUT, 0xFFFFFFDC},
    };
    for (const Case& c : cases) {
        Reset(240, 140);
        auto pBlock = Block(c.nType, Rect{20, 20, 100, 60});
        DrawBlock(*pBlock, *m_pGraphics);
        // (115, 75) lies inside the body near its lower right, below the title separator, where
        // only fill is drawn. (20, 50) lies on the left edge and must be outline.
        EXPECT_EQ(Hex(Pixel(115, 75)), Hex(c.nFill)) << c.pName;
        EXPECT_EQ(Hex(Pixel(20, 50)), Hex(kBlack)) << c.pName << ": outline";
    }
}

TEST_F(RenderTest, OutlineAndSeparatorShowSelectionAndError)
{
    struct Case {
        const char* pName;
        bool bSelected, bError;
        ARGB nOutline;
        bool bWide;
    } cases[] = {
        {"plain", false, false, kBlack, false},
        {"selected", true, false, kBlack, true},
        {"error", false, true, kLightRed, false},
        {"selected with error", true, true, kLightRed, true},
    };
    for (const Case& c : cases) {
        Reset(240, 140);
        auto pBlock = Block(BLOCK_FUNCTION, Rect{20, 20, 100, 60});
        pBlock->m_bSelected = c.bSelected;
        pBlock->m_bError = c.bError;
        DrawBlock(*pBlock, *m_pGraphics);
        // (20, 60) is on the left edge of the body, below the separator.
        EXPECT_EQ(Hex(Pixel(20, 60)), Hex(c.nOutline)) << c.pName;
        // A 2-pixel outline reaches the pixel outside the body.
        EXPECT_EQ(Pixel(19, 60) != kWhite, c.bWide) << c.pName;
        // The title separator takes the outline's colour but stays 1 pixel wide.
        EXPECT_EQ(Hex(Pixel(24, 40)), Hex(c.nOutline)) << c.pName;
        // The row just under the separator must already be the function fill, even when the
        // outline is two pixels wide.
        EXPECT_EQ(Hex(Pixel(24, 41)), Hex(0xFFDCDCFF)) << c.pName;
    }
}

TEST_F(RenderTest, LinkColourAndWidthFollowItsEndsAndError)
{
    // Declared outside the loop so it outlives every link that points at it.
    CVariable port("u");
    struct Case {
        const char* pName;
        bool bSelected, bPort, bError;
        ARGB nColour;
        bool bWide;
    } cases[] = {
        {"free", false, false, false, kBlack, false},
        {"selected", true, false, false, kBlack, true},
        {"port end", false, true, false, kMediumBlue, true},
        {"error", false, false, true, kLightRed, true},
        {"port end with error", false, true, true, kLightRed, true},
    };
    // Each link runs horizontally from (20, 40) to (200, 40) and is probed at its middle, (100,
    // 40).
    for (const Case& c : cases) {
        Reset(240, 140);
        CLinkUnit link(20, 40);
        link.AddPoint(200, 40);
        link.m_bSelected = c.bSelected;
        link.m_bError = c.bError;
        if (c.bPort) link.m_pPortEnd = &port;
        DrawLink(link, *m_pGraphics);
        EXPECT_EQ(Hex(Pixel(100, 40)), Hex(c.nColour)) << c.pName;
        // The link counts as wide when the row above or below the probe is inked as well.
        EXPECT_EQ(Pixel(100, 41) != kWhite || Pixel(100, 39) != kWhite, c.bWide) << c.pName;
        // Cleared before the link goes out of scope at the end of the pass.
        link.m_pPortEnd = nullptr;
    }
}

TEST_F(RenderTest, SelectedLinkShowsHandlesInsteadOfJunctionDots)
{
    CVariable port("y");
    // Only its address is used, as the branch's parent; the parent itself is never drawn.
    CLinkUnit parent(10, 120);
    // A branch leaving its parent at (50, 20), running down to (50, 100).
    struct Case {
        const char* pName;
        bool bBranch, bSelected;
        int nCurrPoint;
        ARGB nAtStart, nAtEnd;  // beside the line at the first and last point
    } cases[] = {
        {"branch", true, false, 0, kBlack, kWhite},
        {"plain link", false, false, 0, kWhite, kWhite},
        {"selected branch, last point current", true, true, 2, kGrey, kBlack},
        {"selected branch, first point current", true, true, 1, kBlack, kGrey},
    };
    // Each probe lies at x 48, two pixels left of the vertical line, so it sees a dot or handle
    // there and never the one-pixel line. In the cases, an unselected branch shows a black dot at
    // its start only. A selected branch shows a handle at each end: black at the point
    // m_nCurrPoint names (1 the first, 2 the last) and grey at the other.
    for (const Case& c : cases) {
        Reset(240, 140);
        CLinkUnit link(50, 20);
        link.AddPoint(50, 100);
        link.m_pPortStart = &port;
        if (c.bBranch) link.m_pLinkStart = &parent;
        link.m_bSelected = c.bSelected;
        link.m_nCurrPoint = c.nCurrPoint;
        DrawLink(link, *m_pGraphics);
        EXPECT_EQ(Hex(Pixel(48, 20)), Hex(c.nAtStart)) << c.pName;
        EXPECT_EQ(Hex(Pixel(48, 100)), Hex(c.nAtEnd)) << c.pName;
        // Both pointers are reset before the link goes out of scope.
        link.m_pPortStart = nullptr;
        link.m_pLinkStart = nullptr;
    }
}

// The darkest pixel of a region, where a label's glyphs are.
ARGB Darkest(const Bitmap& bmp, int x0, int y0, int x1, int y1)
{
    // Starting from white at the brightest sum, 3 * 255, means an all-white region returns kWhite.
    // The strict comparison keeps the first pixel found, in row-major order, among pixels that are
    // equally dark.
    ARGB best = kWhite;
    int nBest = 3 * 255;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            ARGB c = bmp.GetPixel(x, y);
            // Brightness as the sum of the red, green and blue channels, from 0 to 765; alpha is
            // ignored.
            int n = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
            if (n < nBest) {
                nBest = n;
                best = c;
            }
        }
    return best;
}

TEST_F(RenderTest, LinkedPortHasBlueLabelAndWideStub)
{
    CLinkUnit link(0, 0);
    struct Case {
        const char* pName;
        bool bLinked;
    } cases[] = {{"unlinked", false}, {"linked", true}};
    for (const Case& c : cases) {
        Reset(240, 140);
        // The body spans x 40 to 160 and y 20 to 80.
        auto pBlock = Block(BLOCK_FUNCTION, Rect{40, 20, 120, 60});
        auto* pPort = new CVariable("Input");
        pBlock->AddInput(pPort);
        // The port counts as linked once m_pLink holds any link's address.
        if (c.bLinked) pPort->m_pLink = &link;
        LayOutBlock(*pBlock);
        DrawBlock(*pBlock, *m_pGraphics);
        // Reset right after drawing, before the port and block are destroyed.
        pPort->m_pLink = nullptr;
        // The layout puts the input port 10 pixels left of the body's left edge (40 - 10 = 30), at
        // the body's vertical middle (20 + 60 / 2 = 50). The stub runs from there to the body, so
        // x 35 lies on it.
        EXPECT_EQ(pPort->m_nPortX, 30) << c.pName;
        EXPECT_EQ(pPort->m_nPortY, 50) << c.pName;
        const Bitmap& bmp = Finish();
        // The region lies inside the body below y 40, where the port's label is drawn.
        ARGB ink = Darkest(bmp, 42, 42, 100, 58);
        int r = (ink >> 16) & 0xFF, b = ink & 0xFF;
        // Blue ink has its blue channel more than 100 above its red one. Black or grey ink has the
        // two about equal, so it fails the test.
        EXPECT_EQ(b > r + 100, c.bLinked) << c.pName << ": label ink " << Hex(ink);
        EXPECT_EQ(Hex(bmp.GetPixel(35, 50)), Hex(kBlack)) << c.pName;
        EXPECT_EQ(bmp.GetPixel(35, 51) != kWhite || bmp.GetPixel(35, 49) != kWhite, c.bLinked) << c.pName;
    }
}

// The pixels of glyphs within a region: darker than any fill.
QRect DarkInk(const Bitmap& bmp, const QRect& region)
{
    // Starts as a null QRect. Uniting a null rect with a one-pixel rect yields that pixel, so the
    // box grows to the bounds of every dark pixel, and it stays null when none is found.
    QRect box;
    for (int y = region.top(); y <= region.bottom(); y++)
        for (int x = region.left(); x <= region.right(); x++) {
            ARGB c = bmp.GetPixel(x, y);
            // A sum under 500 excludes every block fill; 0xFFFFFFDC, for instance, sums to 730.
            // Black glyphs sum near 0.
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 500) box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST_F(RenderTest, PortBlockLabelsSitAtTheEdgeTheirPortLeaves)
{
    struct Case {
        const char* pName;
        unsigned nType;
        bool bRightAligned;
    } cases[] = {{"input port", BLOCK_INPUT, true}, {"output port", BLOCK_OUTPUT, false}};
    for (const Case& c : cases) {
        Reset(240, 140);
        // Widened to 160, the body spans x 40 to 200. The block gets one port of each kind, both
        // named alike.
        CBlockUnit block(c.nType, 40, 20);
        block.m_rcBlock.width = 160;
        block.AddInput(new CVariable("Speed"));
        block.AddOutput(new CVariable("Speed"));
        LayOutBlock(block);
        DrawBlock(block, *m_pGraphics);
        // The label measured is that of the port the block's link leaves by: the output port for
        // an input port block, and the input port for an output port block.
        const int nLabel = (c.nType == BLOCK_INPUT ? block.m_vOutput : block.m_vInput).front()->m_nLabelWidth;
        QRect ink = DarkInk(Finish(), QRect(41, 21, 158, 18));  // inside the body, outline excluded
        ASSERT_FALSE(ink.isEmpty()) << c.pName;
        EXPECT_GT(nLabel, 20) << c.pName;
        if (c.bRightAligned) {
            // Right-aligned: the ink reaches to within 4 pixels of the right edge at 200, and
            // starts no further left than the measured label width allows.
            EXPECT_GE(ink.right(), 200 - 4) << c.pName;
            EXPECT_GT(ink.left(), 200 - nLabel - 4) << c.pName;
        } else {
            // Left-aligned: the mirror check against the left edge at 40.
            EXPECT_LE(ink.left(), 40 + 4) << c.pName;
            EXPECT_LT(ink.right(), 40 + nLabel + 4) << c.pName;
        }
    }
}

// The widths the layout measures with its table and those of the font the
// canvas draws in differ by kerning and rounding only.
TEST_F(RenderTest, TheLayoutsTextWidthsMatchTheDrawnFont)
{
    const char* texts[] = {
        "Function", "Subsystem", "Input", "Output", "Text", "Copy of Function", "PID controller",
        "A very long block title indeed", "out_signal_long_name", "actuator_command_out", "x", "f",
        "Ampl\xC3\xA9titude \xC3\x86\xC3\xB8\xC3\x9F",  // Latin-1
        "soft\xC2\xADhyphen",  // drawn as nothing
        "\xE6\x8E\xA7\xE5\x88\xB6\xE5\x99\xA8 PID",  // CJK through the fallback face
    };
    FontFamily family("Tahoma");
    for (FontStyle style : {FontStyleRegular, FontStyleBold}) {
        const Font font(&family, 10.0f, style);
        const TextStyle textStyle = style == FontStyleBold ? TextStyle::kBold : TextStyle::kRegular;
        for (const char* pText : texts) {
            // The layout rectangle is empty and no string format is passed. The measured width is
            // truncated to an int, which the tolerance of 1 below also covers.
            const int nDrawn = static_cast<int>(m_pGraphics->MeasureString(pText, &font, RectF{}, nullptr).width);
            // TextWidth is the layout's own measure; both the regular and the bold style are
            // checked against the drawn font.
            EXPECT_NEAR(TextWidth(pText, textStyle), nDrawn, 1) << pText << (style == FontStyleBold ? ", bold" : "");
        }
    }
}

TEST_F(RenderTest, ANewBlockIsLaidOutBeforeItIsDrawnAndDrawingKeepsIt)
{
    CModelDoc doc;
    // AddBlock lays the new block out at once, which the sizes below check before anything is
    // drawn.
    doc.AddBlock(BLOCK_FUNCTION, 20, 20);
    const CBlockUnit* pBlock = doc.m_pBlockCurr;
    ASSERT_EQ(pBlock->m_vOutput.size(), 1u);
    const Rect rc = pBlock->m_rcBlock;
    EXPECT_EQ(rc.width, 80);  // the labels Input and Output side by side, 30 + 39 + 10
    EXPECT_EQ(rc.height, 40);
    // The output port sits 10 pixels right of the body's right edge.
    EXPECT_EQ(pBlock->m_vOutput[0]->m_nPortX, 20 + rc.width + 10);
    DrawDocument(doc, *m_pGraphics);
    // The same values after a full document draw show that drawing left the layout alone.
    EXPECT_EQ(pBlock->m_rcBlock.width, rc.width);
    EXPECT_EQ(pBlock->m_rcBlock.height, rc.height);
    EXPECT_EQ(pBlock->m_vOutput[0]->m_nPortX, 20 + rc.width + 10);
}

TEST_F(RenderTest, DocumentDrawsBlocksOverLinks)
{
    CModelDoc doc;
    doc.AddBlock(BLOCK_TEXT, 40, 20);
    // An empty name leaves the text block's body plain fill at the probe.
    doc.m_pBlockCurr->m_sName = "";
    // The body spans x 40 to 140 and y 20 to 80, across the link's path at y 50.
    doc.m_pBlockCurr->m_rcBlock = Rect{40, 20, 100, 60};
    doc.AddLink(10, 50);
    doc.AddCurrLinkPoint(200, 50);
    // An unselected link is drawn one pixel wide.
    doc.m_pLinkCurr->m_bSelected = 0;
    DrawDocument(doc, *m_pGraphics);
    // At x 90 the block's fill must cover the link. At x 20, outside the block, the link shows
    // black.
    EXPECT_EQ(Hex(Pixel(90, 50)), Hex(0xFFFFFFE6));  // the link passes under the block
    EXPECT_EQ(Hex(Pixel(20, 50)), Hex(kBlack));
}

// Branches with their dots, comments, port blocks, a selected link's handles,
// a selected block, a block in error and a long output label.
void BuildBusyNetwork(CModelDoc& doc)
{
    // An empty sWhy means the example loaded.
    ASSERT_EQ(doc.Load(ExamplePath("branches.crv").c_str()).sWhy, "");
    doc.Compile();
    doc.Update();
    doc.Check();
    doc.AddBlock(BLOCK_INPUT, 460, 20);
    doc.AddBlock(BLOCK_OUTPUT, 460, 300);
    CBlockUnit* pRamp = doc.m_lBlockLst.front();
    ASSERT_EQ(pRamp->m_sName, "Ramp");
    // The wider label is measured again by LayOutBlock.
    pRamp->m_vOutput.front()->m_sName = "a label far wider than its block";
    LayOutBlock(*pRamp);
    // Marks the last block in the list as in error and the second as selected; the last link in
    // the list is selected as well.
    doc.m_lBlockLst.back()->m_bError = 1;
    (*std::next(doc.m_lBlockLst.begin()))->m_bSelected = 1;
    doc.m_lLinkLst.back()->m_bSelected = 1;
}

// The part rcView of the document drawn the way the canvas draws it.
std::unique_ptr<Bitmap> DrawView(const CModelDoc& doc, const Rect& rcView)
{
    // The bitmap has the view's size. Translating by minus the view's origin maps the document
    // point (rcView.x, rcView.y) to pixel (0, 0). With the view {90, 70, ...}, the document point
    // (100, 80) lands at pixel (10, 10).
    auto pBitmap = std::make_unique<Bitmap>(rcView.width, rcView.height);
    Graphics graphics(pBitmap.get());
    graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    graphics.Clear(kWhite);
    graphics.TranslateTransform(static_cast<float>(-rcView.x), static_cast<float>(-rcView.y));
    DrawDocument(doc, graphics);
    return pBitmap;
}

TEST_F(RenderTest, AViewOfPartOfTheNetworkShowsWhatTheWholeDrawingShowsThere)
{
    // The reference drawing covers the document from the origin, 600 by 400.
    const Rect rcWhole{0, 0, 600, 400};
    struct Case {
        const char* pName;
        Rect rcView;
    } cases[] = {
        {"all of it", rcWhole},
        {"only the wide label, left of its block's stub", {0, 150, 24, 40}},
        {"a cut through titles and ports", {90, 70, 260, 60}},
        {"a cut through a branch dot", {176, 166, 8, 8}},
        {"a branch dot past its link's corner", {154, 160, 5, 20}},
        {"the selected link's end handles", {300, 236, 40, 30}},
        {"a handle past its link's end", {311, 240, 6, 20}},
        {"a selected block's outline from above", {320, 50, 100, 10}},
        {"a port's stub beside its block", {312, 86, 3, 8}},
        {"the comment's lower half", {60, 345, 300, 30}},
        {"the port blocks' edges", {440, 0, 160, 400}},
        {"nothing of the network", {2000, 2000, 100, 100}},
    };
    CModelDoc doc;
    BuildBusyNetwork(doc);
    const auto pWhole = DrawView(doc, rcWhole);
    for (const Case& c : cases) {
        const auto pPart = DrawView(doc, c.rcView);
        int nDiffer = 0;
        for (int y = 0; y < c.rcView.height; y++) {
            for (int x = 0; x < c.rcView.width; x++) {
                const int wx = c.rcView.x + x, wy = c.rcView.y + y;
                // Points beyond the whole drawing must stay white; the view at (2000, 2000), for
                // instance, must come out blank. Every view starts at non-negative coordinates, so
                // only the far bounds are tested.
                const bool bInWhole = wx < rcWhole.width && wy < rcWhole.height;
                if (pPart->GetPixel(x, y) != (bInWhole ? pWhole->GetPixel(wx, wy) : kWhite)) nDiffer++;
            }
        }
        EXPECT_EQ(nDiffer, 0) << c.pName;
    }
}

// The worst case a file may hold: its most links, all crossing in one point,
// their ends far out, as many as the loader takes. Around the crossing sit a
// subsystem block and a function block.
void BuildCrossingLinks(CModelDoc& doc, int nLinks, Point ptCross)
{
    // 2^30 leaves room for adding the crossing point without overflowing an int, since cos and sin
    // stay within ±1.
    const double dFar = 1 << 30;
    for (int i = 0; i < nLinks; i++) {
        // The double constant comes first, so 2π * i is a double before the division and the
        // angles are spaced evenly around the circle.
        const double dAngle = 6.283185307179586 * i / nLinks;
        const int dx = static_cast<int>(dFar * std::cos(dAngle)), dy = static_cast<int>(dFar * std::sin(dAngle));
        // Each link runs from one far end to the opposite one, so every link passes through
        // ptCross.
        CLinkUnit* pLink = new CLinkUnit(ptCross.x + dx, ptCross.y + dy);
        pLink->AddPoint(ptCross.x - dx, ptCross.y - dy);
        // Appended to the link list directly rather than through AddLink.
        doc.m_lLinkLst.push_back(pLink);
    }
    doc.AddBlock(BLOCK_SUBSYSTEM, ptCross.x - 50, ptCross.y - 30);
    // Sizes are set directly: the subsystem spans x 150 to 250 and y 120 to 180 around the
    // crossing, and the function block spans x 20 to 120 and y 20 to 80.
    doc.m_pBlockCurr->m_rcBlock = Rect{ptCross.x - 50, ptCross.y - 30, 100, 60};
    doc.AddBlock(BLOCK_FUNCTION, 20, 20);
    doc.m_pBlockCurr->m_rcBlock = Rect{20, 20, 100, 60};
}

int Brightness(ARGB c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); }

// However many links cross, blocks keep their bodies and the canvas is no
// darker than a crowded link; a few links keep their full colour.
TEST_F(RenderTest, CrossingLinksLeaveTheBlocksReadableAndTheCanvasLight)
{
    const Rect rcView{0, 0, 400, 300};
    const Point ptCross{200, 150};
    struct Case {
        int nLinks;
        bool bLight;
    } cases[] = {{10000, true}, {100, false}};
    for (const Case& c : cases) {
        CModelDoc doc;
        BuildCrossingLinks(doc, c.nLinks, ptCross);
        const auto pView = DrawView(doc, rcView);
        // Below each block's title, clear of its outline.
        EXPECT_EQ(Hex(pView->GetPixel(ptCross.x + 30, ptCross.y + 20)), Hex(0xFFFFDCDC)) << c.nLinks;
        EXPECT_EQ(Hex(pView->GetPixel(100, 70)), Hex(0xFFDCDCFF)) << c.nLinks;
        // The blocks' outlines and titles are black either way; the links
        // alone cover the view's lower left.
        int nDarkestLink = 3 * 255;
        // x 0 to 139 and y 100 to 299 lie below the function block and left of the subsystem, so
        // only links reach this region.
        for (int y = 100; y < rcView.height; y++)
            for (int x = 0; x < 140; x++) nDarkestLink = std::min(nDarkestLink, Brightness(pView->GetPixel(x, y)));
        if (c.bLight) {
            // With 10000 links the darkest pixel must sum to at least 3 * 0xA0 = 480, yet below 3
            // * 0xE0 = 672. With 100 links some pixel must sum below 192.
            EXPECT_GE(nDarkestLink, 3 * 0xA0) << c.nLinks;
            EXPECT_LT(nDarkestLink, 3 * 0xE0) << c.nLinks << ": the links still show";
        } else {
            EXPECT_LT(nDarkestLink, 3 * 0x40) << c.nLinks;
        }
    }
}

// Every block's rectangle, measured widths and port positions.
std::string Geometry(const CModelDoc& doc)
{
    std::string s;
    // Numbers are written space-separated, one line per block in list order: the rectangle and
    // title width first, then each input's and each output's position and label width.
    auto Add = [&s](int n) { s += std::to_string(n) + " "; };
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        const Rect& rc = pBlock->m_rcBlock;
        for (int n : {rc.x, rc.y, rc.width, rc.height, pBlock->m_nTitleWidth}) Add(n);
        for (const std::vector<CVariable*>* pList : {&pBlock->m_vInput, &pBlock->m_vOutput})
            for (const CVariable* pPort : *pList)
                for (int n : {pPort->m_nPortX, pPort->m_nPortY, pPort->m_nLabelWidth}) Add(n);
        s += "\n";
    }
    return s;
}

TEST_F(RenderTest, DrawingChangesNoBlockOrPort)
{
    CModelDoc doc;
    BuildBusyNetwork(doc);
    const std::string sLaidOut = Geometry(doc);
    for (const Rect& rcView : {Rect{0, 0, 600, 400}, Rect{2000, 2000, 100, 100}, Rect{90, 70, 260, 60}}) {
        // The bitmap is discarded; only the geometry afterwards is compared with that before
        // drawing.
        DrawView(doc, rcView);
        EXPECT_EQ(Geometry(doc), sLaidOut) << rcView.x << "," << rcView.y;
    }
}

}  // namespace
