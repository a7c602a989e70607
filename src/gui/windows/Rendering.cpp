#include "windows/Rendering.h"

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

int MeasuredWidth(Graphics& graphics, const std::string& sText, const Font* pFont, RectF layout,
                  const StringFormat* pFormat)
{
    layout.width = 0;  // unwrapped: the width the text wants
    return static_cast<int>(graphics.MeasureString(sText, pFont, layout, pFormat).width);
}

void DrawDot(Graphics& graphics, const SolidBrush* pBrush, Point pt)
{
    graphics.FillEllipse(pBrush, pt.x - 3, pt.y - 3, 6, 6);
}

}  // namespace

void DrawDocument(const CModelDoc& doc, Graphics& graphics)
{
    for (const CLinkUnit* pLink : doc.m_lLinkLst) DrawLink(*pLink, graphics);
    for (CBlockUnit* pBlock : doc.m_lBlockLst) DrawBlock(*pBlock, graphics);
}

void DrawBlock(CBlockUnit& block, Graphics& graphics)
{
    Rect& rc = block.m_rcBlock;
    rc.width = Enlarged(rc.width, block.GetMinWidth());
    rc.height = Enlarged(rc.height, block.GetMinHeight());
    const int x = rc.x, y = rc.y, w = rc.width, h = rc.height;

    Pen pen(block.m_bError ? kLightRed : kBlack, block.m_bSelected ? 2.0f : 1.0f);
    SolidBrush brush(FillOf(block.m_nType));
    graphics.FillRectangle(&brush, x, y, w, h);
    graphics.DrawRectangle(&pen, x, y, w, h);

    if (!block.IsPortBlock()) {
        pen.SetWidth(1.0f);
        brush.SetColor(kBlack);
        FontFamily family(kFace);
        StringFormat format;
        if (block.m_nType == BLOCK_TEXT) {
            Font font(&family, kPoints, FontStyleRegular);
            RectF layout = Layout(x, y, w, h);
            graphics.DrawString(block.m_sName, &font, layout, &format, &brush);
            block.m_nTitleWidth = MeasuredWidth(graphics, block.m_sName, &font, layout, &format);
        } else {
            graphics.DrawLine(&pen, x, y + CBlockUnit::kTitleHeight, x + w, y + CBlockUnit::kTitleHeight);
            Font font(&family, kPoints, FontStyleBold);
            format.SetAlignment(StringAlignmentCenter);
            format.SetLineAlignment(StringAlignmentCenter);
            RectF layout = Layout(x, y, w, CBlockUnit::kTitleHeight);
            graphics.DrawString(block.m_sName, &font, layout, &format, &brush);
            block.m_nTitleWidth = MeasuredWidth(graphics, block.m_sName, &font, layout, &format);
        }
    }

    // A port block shows only the one port that carries its name.
    const int nFirstRow = block.IsPortBlock() ? y + 10 : y + 30;
    const int nPitch = CBlockUnit::kPortPitch;
    if (block.m_nType != BLOCK_INPUT) {
        const std::vector<CVariable*>& vInput = block.m_vInput;
        size_t nCount = block.m_nType == BLOCK_OUTPUT ? std::min<size_t>(1, vInput.size()) : vInput.size();
        for (size_t i = 0; i < nCount; i++)
            DrawIOPort(*vInput[i], graphics, x, nFirstRow + nPitch * static_cast<int>(i));
    }
    if (block.m_nType != BLOCK_OUTPUT) {
        const std::vector<CVariable*>& vOutput = block.m_vOutput;
        size_t nCount = block.m_nType == BLOCK_INPUT ? std::min<size_t>(1, vOutput.size()) : vOutput.size();
        for (size_t j = 0; j < nCount; j++)
            DrawIOPort(*vOutput[j], graphics, x + w, nFirstRow + nPitch * static_cast<int>(j));
    }
}

void DrawIOPort(CVariable& port, Graphics& graphics, int x, int y)
{
    if (port.m_nKind != VAR_INPUT && port.m_nKind != VAR_OUTPUT) return;
    const bool bInput = port.m_nKind == VAR_INPUT;
    port.InitIOPort(x, y);

    Pen pen(kBlack, port.m_pLink ? 2.0f : 1.0f);
    graphics.DrawLine(&pen, x, y, port.m_nPortX, port.m_nPortY);

    FontFamily family(kFace);
    Font font(&family, kPoints, FontStyleRegular);
    StringFormat format;
    // Labels run from the block's edge into the block.
    format.SetAlignment(bInput ? StringAlignmentNear : StringAlignmentFar);
    format.SetLineAlignment(StringAlignmentCenter);
    SolidBrush brush(port.m_pLink ? kLinkedLabel : kBlack);
    RectF layout = Layout(x, y - 10, 0, 20);
    graphics.DrawString(port.m_sName, &font, layout, &format, &brush);
    port.m_nLabelWidth = static_cast<int>(graphics.MeasureString(port.m_sName, &font, layout, &format).width);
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
