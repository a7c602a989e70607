#include "windows/Rendering.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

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

int Enlarged(int nSize, int nMin) { return nSize < nMin ? SnapToGrid(nMin) : nSize; }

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
// drawing a label, so its fonts are made once; widths are measured once per
// text, and what lies outside the surface is measured but not drawn.
class Sheet {
public:
    explicit Sheet(Graphics& graphics) : m_graphics(graphics), m_rcVisible(graphics.GetVisibleClipBounds()) {}

    Graphics& Surface() const { return m_graphics; }
    bool Shows(const RectF& rcBounds) const { return rcBounds.IntersectsWith(m_rcVisible); }
    const Font& FontOf(FontStyle style) const { return style == FontStyleBold ? m_bold : m_regular; }

    // The width the text wants, unwrapped.
    int Width(const std::string& sText, FontStyle style)
    {
        std::unordered_map<std::string, int>& widths = m_widths[style == FontStyleBold];
        auto it = widths.find(sText);
        if (it != widths.end()) return it->second;
        const RectF rcText = m_graphics.MeasureString(sText, &FontOf(style), RectF{}, nullptr);
        return widths.emplace(sText, static_cast<int>(rcText.width)).first->second;
    }

private:
    Graphics& m_graphics;
    RectF m_rcVisible;
    FontFamily m_family{kFace};
    Font m_regular{&m_family, kPoints, FontStyleRegular};
    Font m_bold{&m_family, kPoints, FontStyleBold};
    std::unordered_map<std::string, int> m_widths[2];  // regular, bold
};

bool IsTitled(const CBlockUnit& block) { return !block.IsPortBlock(); }

FontStyle TitleStyle(const CBlockUnit& block) { return block.m_nType == BLOCK_TEXT ? FontStyleRegular : FontStyleBold; }

// Calls fn(port, x, y) for each port the block shows, with the point on the
// block's edge it leaves from. A port block shows only the one port that
// carries its name.
template <typename Fn>
void ForEachShownPort(const CBlockUnit& block, Fn fn)
{
    const Rect& rc = block.m_rcBlock;
    const int nFirstRow = block.IsPortBlock() ? rc.y + 10 : rc.y + 30;
    const int nPitch = CBlockUnit::kPortPitch;
    if (block.m_nType != BLOCK_INPUT) {
        const std::vector<CVariable*>& vInput = block.m_vInput;
        size_t nCount = block.m_nType == BLOCK_OUTPUT ? std::min<size_t>(1, vInput.size()) : vInput.size();
        for (size_t i = 0; i < nCount; i++) fn(*vInput[i], rc.x, nFirstRow + nPitch * static_cast<int>(i));
    }
    if (block.m_nType != BLOCK_OUTPUT) {
        const std::vector<CVariable*>& vOutput = block.m_vOutput;
        size_t nCount = block.m_nType == BLOCK_INPUT ? std::min<size_t>(1, vOutput.size()) : vOutput.size();
        for (size_t j = 0; j < nCount; j++)
            fn(*vOutput[j], rc.x + rc.width, nFirstRow + nPitch * static_cast<int>(j));
    }
}

bool IsIOPort(const CVariable& port) { return port.m_nKind == VAR_INPUT || port.m_nKind == VAR_OUTPUT; }

// Sizes the block and places and measures its ports as drawing it would,
// whether or not it shows.
void MeasureBlock(CBlockUnit& block, Sheet& sheet)
{
    Rect& rc = block.m_rcBlock;
    rc.width = Enlarged(rc.width, block.GetMinWidth());
    rc.height = Enlarged(rc.height, block.GetMinHeight());
    if (IsTitled(block)) block.m_nTitleWidth = sheet.Width(block.m_sName, TitleStyle(block));
    ForEachShownPort(block, [&sheet](CVariable& port, int x, int y) {
        if (!IsIOPort(port)) return;
        port.InitIOPort(x, y);
        port.m_nLabelWidth = sheet.Width(port.m_sName, FontStyleRegular);
    });
}

// Where a measured block draws: its box, its ports' stubs and their labels,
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
        if (IsIOPort(port)) PaintIOPort(port, graphics, sheet.FontOf(FontStyleRegular), px, py);
    });
}

void DrawBlockOn(CBlockUnit& block, Sheet& sheet)
{
    MeasureBlock(block, sheet);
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

}  // namespace

void DrawDocument(const CModelDoc& doc, Graphics& graphics)
{
    Sheet sheet(graphics);
    for (const CLinkUnit* pLink : doc.m_lLinkLst)
        if (!pLink->m_vPoint.empty() && sheet.Shows(DrawnBounds(*pLink))) DrawLink(*pLink, graphics);
    for (CBlockUnit* pBlock : doc.m_lBlockLst) DrawBlockOn(*pBlock, sheet);
}

void DrawBlock(CBlockUnit& block, Graphics& graphics)
{
    Sheet sheet(graphics);
    DrawBlockOn(block, sheet);
}

void DrawLink(const CLinkUnit& link, Graphics& graphics)
{
    Pen pen(kBlack, link.m_bSelected ? 2.0f : 1.0f);
    if (link.m_bError) {
        pen.SetColor(kLightRed);
        pen.SetWidth(2.0f);
    } else if (link.m_pPortStart || link.m_pPortEnd) {
        pen.SetColor(kPortLink);
        pen.SetWidth(2.0f);
    }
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
