#include "windows/Rendering.h"

#include <algorithm>
#include <vector>

#include "model/BlockLayout.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "platform/Font.h"
#include "platform/FontFamily.h"
#include "platform/Graphics.h"
#include "platform/Pen.h"
#include "platform/SolidBrush.h"
#include "platform/StringFormat.h"

namespace {

constexpr ARGB kBlack = 0xFF000000;
constexpr ARGB kLightRed = 0xFFFF6464;
constexpr ARGB kLinkedLabel = 0xFF0000C8;
constexpr ARGB kPortLink = 0xFF6464FF;
constexpr ARGB kHandle = 0xFF969696;
// More links reaching the visible part than a screenful of a real network
// holds ink it over, black where they cross: plain links are drawn light and
// thin then, so however many cross, the canvas stays no darker than they are.
// A count, not a density, so that a small view of a plain network draws
// what a large one draws there.
constexpr size_t kCrowdedLinks = 500;
// The fonts the core's block font table was measured from
// (tools/block-font-table), so the text fits the space laid out for it.
constexpr const char* kFace = "Tahoma";
constexpr float kPoints = 10.0f;

ARGB FillOf(uint32_t nType)
{
    switch (nType) {
    case BLOCK_FUNCTION: return 0xFFDCDCFF;
    case BLOCK_SUBSYSTEM: return 0xFFFFDCDC;
    case BLOCK_TEXT: return 0xFFFFFFE6;
    default: return 0xFFFFFFDC;  // port blocks
    }
}

RectF Layout(int x, int y, int width, int height)
{
    return RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)};
}

void DrawDot(Graphics& graphics, const SolidBrush* pBrush, Point pt)
{
    graphics.FillEllipse(pBrush, pt.x - 3, pt.y - 3, 6, 6);
}

// How far a drawing reaches past the points it is given: a pen of 2 with its
// smoothed edge, a link's handles and dots.
constexpr int kInk = 4;

RectF Bounds(int nLeft, int nTop, int nRight, int nBottom)
{
    return Layout(nLeft - kInk, nTop - kInk, nRight - nLeft + 2 * kInk, nBottom - nTop + 2 * kInk);
}

// One drawing of blocks and links. Looking a family up costs far more than
// drawing a label, so its fonts are made once; what lies outside the surface
// is not drawn.
class Sheet {
public:
    explicit Sheet(Graphics& graphics) : m_graphics(graphics), m_rcVisible(graphics.GetVisibleClipBounds()) {}

    Graphics& Surface() const { return m_graphics; }
    bool Shows(const RectF& rcBounds) const { return rcBounds.IntersectsWith(m_rcVisible); }
    const Font& FontOf(TextStyle style) const { return style == TextStyle::kBold ? m_bold : m_regular; }

private:
    Graphics& m_graphics;
    RectF m_rcVisible;
    FontFamily m_family{kFace};
    Font m_regular{&m_family, kPoints, FontStyleRegular};
    Font m_bold{&m_family, kPoints, FontStyleBold};
};

bool IsTitled(const CBlockUnit& block) { return !block.IsPortBlock(); }

// Where a laid-out block draws: its box, its ports' stubs and their labels,
// which run from the edges into the box and may be wider than it.
RectF DrawnBounds(const CBlockUnit& block)
{
    const Rect& rc = block.m_rcBlock;
    int nLeft = rc.x, nTop = rc.y, nRight = rc.x + rc.width, nBottom = rc.y + rc.height;
    ForEachShownPort(block, [&](const CVariable& port, int x, int y) {
        if (!IsIOPort(port)) return;
        const bool bInput = port.m_nKind == VAR_INPUT;
        nLeft = std::min({nLeft, port.m_nPortX, bInput ? x : x - port.m_nLabelWidth});
        nRight = std::max({nRight, port.m_nPortX, bInput ? x + port.m_nLabelWidth : x});
        nTop = std::min(nTop, y - 10);
        nBottom = std::max(nBottom, y + 10);
    });
    return Bounds(nLeft, nTop, nRight, nBottom);
}

void PaintIOPort(const CVariable& port, Graphics& graphics, const Font& font, int x, int y)
{
    const bool bInput = port.m_nKind == VAR_INPUT;
    Pen pen(kBlack, port.m_pLink ? 2.0f : 1.0f);
    graphics.DrawLine(&pen, x, y, port.m_nPortX, port.m_nPortY);
    StringFormat format;
    // Labels run from the block's edge into the block.
    format.SetAlignment(bInput ? StringAlignmentNear : StringAlignmentFar);
    format.SetLineAlignment(StringAlignmentCenter);
    SolidBrush brush(port.m_pLink ? kLinkedLabel : kBlack);
    graphics.DrawString(port.m_sName, &font, Layout(x, y - 10, 0, 20), &format, &brush);
}

void PaintBlock(const CBlockUnit& block, const Sheet& sheet)
{
    Graphics& graphics = sheet.Surface();
    const Rect& rc = block.m_rcBlock;
    const int x = rc.x, y = rc.y, w = rc.width, h = rc.height;

    Pen pen(block.m_bError ? kLightRed : kBlack, block.m_bSelected ? 2.0f : 1.0f);
    SolidBrush brush(FillOf(block.m_nType));
    graphics.FillRectangle(&brush, x, y, w, h);
    graphics.DrawRectangle(&pen, x, y, w, h);

    if (IsTitled(block)) {
        pen.SetWidth(1.0f);
        brush.SetColor(kBlack);
        StringFormat format;
        RectF layout = Layout(x, y, w, h);
        if (block.m_nType != BLOCK_TEXT) {
            graphics.DrawLine(&pen, x, y + CBlockUnit::kTitleHeight, x + w, y + CBlockUnit::kTitleHeight);
            format.SetAlignment(StringAlignmentCenter);
            format.SetLineAlignment(StringAlignmentCenter);
            layout.height = CBlockUnit::kTitleHeight;
        }
        graphics.DrawString(block.m_sName, &sheet.FontOf(TitleStyle(block)), layout, &format, &brush);
    }

    ForEachShownPort(block, [&](const CVariable& port, int px, int py) {
        if (IsIOPort(port)) PaintIOPort(port, graphics, sheet.FontOf(TextStyle::kRegular), px, py);
    });
}

void DrawBlockOn(const CBlockUnit& block, const Sheet& sheet)
{
    if (sheet.Shows(DrawnBounds(block))) PaintBlock(block, sheet);
}

RectF DrawnBounds(const CLinkUnit& link)
{
    const std::vector<Point>& vPoint = link.m_vPoint;
    int nLeft = vPoint.front().x, nTop = vPoint.front().y, nRight = nLeft, nBottom = nTop;
    for (const Point& pt : vPoint) {
        nLeft = std::min(nLeft, pt.x);
        nTop = std::min(nTop, pt.y);
        nRight = std::max(nRight, pt.x);
        nBottom = std::max(nBottom, pt.y);
    }
    return Bounds(nLeft, nTop, nRight, nBottom);
}

// Two thirds of the way to white.
ARGB Lighter(ARGB nColor)
{
    ARGB nLighter = nColor & 0xFF000000;
    for (int nShift = 0; nShift < 24; nShift += 8) {
        const ARGB nPart = (nColor >> nShift) & 0xFF;
        nLighter |= (nPart + (0xFF - nPart) * 2 / 3) << nShift;
    }
    return nLighter;
}

struct LinkStyle {
    ARGB nColor;
    float fWidth;
};

// A selected link and a faulty one keep their pens in a crowd: they are what
// the user looks for.
LinkStyle StyleOf(const CLinkUnit& link, bool bCrowded)
{
    if (link.m_bError) return {kLightRed, 2.0f};
    const bool bPorted = link.m_pPortStart || link.m_pPortEnd;
    const ARGB nColor = bPorted ? kPortLink : kBlack;
    if (bCrowded && !link.m_bSelected) return {Lighter(nColor), 1.0f};
    return {nColor, bPorted || link.m_bSelected ? 2.0f : 1.0f};
}

void PaintLink(const CLinkUnit& link, Graphics& graphics, bool bCrowded)
{
    const LinkStyle style = StyleOf(link, bCrowded);
    Pen pen(style.nColor, style.fWidth);
    const std::vector<Point>& vPoint = link.m_vPoint;
    for (size_t i = 1; i < vPoint.size(); i++)
        graphics.DrawLine(&pen, vPoint[i - 1].x, vPoint[i - 1].y, vPoint[i].x, vPoint[i].y);

    SolidBrush brush(kBlack);
    if (link.m_bSelected) {
        for (size_t i = 0; i < vPoint.size(); i++) {
            brush.SetColor(static_cast<int>(i) + 1 == link.m_nCurrPoint ? kBlack : kHandle);
            graphics.FillRectangle(&brush, vPoint[i].x - 3, vPoint[i].y - 3, 6, 6);
        }
        return;
    }
    // Junction dots mark where a branch leaves its parent link.
    if (vPoint.empty()) return;
    if (link.m_pLinkStart && link.m_pPortStart) DrawDot(graphics, &brush, vPoint.front());
    if (link.m_pLinkEnd && link.m_pPortEnd) DrawDot(graphics, &brush, vPoint.back());
}

// The smallest rectangle that holds both.
RectF Union(const RectF& a, const RectF& b)
{
    const float fLeft = std::min(a.x, b.x), fTop = std::min(a.y, b.y);
    return RectF{fLeft, fTop, std::max(a.x + a.width, b.x + b.width) - fLeft,
                 std::max(a.y + a.height, b.y + b.height) - fTop};
}

}  // namespace

void DrawDocument(const CModelDoc& doc, Graphics& graphics)
{
    const Sheet sheet(graphics);
    std::vector<const CLinkUnit*> vShown;
    for (const CLinkUnit* pLink : doc.m_lLinkLst)
        if (!pLink->m_vPoint.empty() && sheet.Shows(DrawnBounds(*pLink))) vShown.push_back(pLink);
    const bool bCrowded = vShown.size() > kCrowdedLinks;
    for (const CLinkUnit* pLink : vShown) PaintLink(*pLink, graphics, bCrowded);
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) DrawBlockOn(*pBlock, sheet);
}

void DrawBlock(const CBlockUnit& block, Graphics& graphics)
{
    const Sheet sheet(graphics);
    DrawBlockOn(block, sheet);
}

void DrawLink(const CLinkUnit& link, Graphics& graphics)
{
    PaintLink(link, graphics, false);
}

RectF DocumentBounds(const CModelDoc& doc)
{
    std::vector<RectF> vDrawn;
    for (const CLinkUnit* pLink : doc.m_lLinkLst)
        if (!pLink->m_vPoint.empty()) vDrawn.push_back(DrawnBounds(*pLink));
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) vDrawn.push_back(DrawnBounds(*pBlock));
    if (vDrawn.empty()) return RectF{};
    RectF rcAll = vDrawn.front();
    for (const RectF& rc : vDrawn) rcAll = Union(rcAll, rc);
    return rcAll;
}
