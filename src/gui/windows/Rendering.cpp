// Drawing of a network in document coordinates. Drawing also measures titles
// and port labels, and the measured widths size the blocks.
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

int MeasuredWidth(Graphics* pGraphics, const std::string& sText, const Font* pFont, RectF layout,
                  const StringFormat* pFormat)
{
    layout.width = 0;  // unwrapped: the width the text wants
    return static_cast<int>(pGraphics->MeasureString(sText, pFont, layout, pFormat).width);
}

void DrawDot(Graphics* pGraphics, const SolidBrush* pBrush, Point pt)
{
    pGraphics->FillEllipse(pBrush, pt.x - 3, pt.y - 3, 6, 6);
}

}  // namespace

void CModelDoc::DrawDocument(Graphics* pGraphics)
{
    for (CLinkUnit* pLink : m_lLinkLst) pLink->DrawLink(pGraphics);
    for (CBlockUnit* pBlock : m_lBlockLst) pBlock->DrawBlock(pGraphics);
}

void CBlockUnit::DrawBlock(Graphics* pGraphics)
{
    m_rcBlock.width = Enlarged(m_rcBlock.width, GetMinWidth());
    m_rcBlock.height = Enlarged(m_rcBlock.height, GetMinHeight());
    const int x = m_rcBlock.x, y = m_rcBlock.y, w = m_rcBlock.width, h = m_rcBlock.height;

    Pen pen(m_bError ? kLightRed : kBlack, m_bSelected ? 2.0f : 1.0f);
    SolidBrush brush(FillOf(m_nType));
    pGraphics->FillRectangle(&brush, x, y, w, h);
    pGraphics->DrawRectangle(&pen, x, y, w, h);

    if (!IsPortBlock()) {
        pen.SetWidth(1.0f);
        brush.SetColor(kBlack);
        FontFamily family(kFace);
        StringFormat format;
        if (m_nType == BLOCK_TEXT) {
            Font font(&family, kPoints, FontStyleRegular);
            RectF layout = Layout(x, y, w, h);
            pGraphics->DrawString(m_sName, &font, layout, &format, &brush);
            m_nTitleWidth = MeasuredWidth(pGraphics, m_sName, &font, layout, &format);
        } else {
            pGraphics->DrawLine(&pen, x, y + kTitleHeight, x + w, y + kTitleHeight);
            Font font(&family, kPoints, FontStyleBold);
            format.SetAlignment(StringAlignmentCenter);
            format.SetLineAlignment(StringAlignmentCenter);
            RectF layout = Layout(x, y, w, kTitleHeight);
            pGraphics->DrawString(m_sName, &font, layout, &format, &brush);
            m_nTitleWidth = MeasuredWidth(pGraphics, m_sName, &font, layout, &format);
        }
    }

    // A port block shows only the one port that carries its name.
    const int nFirstRow = IsPortBlock() ? y + 10 : y + 30;
    if (m_nType != BLOCK_INPUT) {
        size_t nCount = m_nType == BLOCK_OUTPUT ? std::min<size_t>(1, m_vInput.size()) : m_vInput.size();
        for (size_t i = 0; i < nCount; i++)
            m_vInput[i]->DrawIOPort(pGraphics, x, nFirstRow + kPortPitch * static_cast<int>(i));
    }
    if (m_nType != BLOCK_OUTPUT) {
        size_t nCount = m_nType == BLOCK_INPUT ? std::min<size_t>(1, m_vOutput.size()) : m_vOutput.size();
        for (size_t j = 0; j < nCount; j++)
            m_vOutput[j]->DrawIOPort(pGraphics, x + w, nFirstRow + kPortPitch * static_cast<int>(j));
    }
}

void CVariable::DrawIOPort(Graphics* pGraphics, int x, int y)
{
    if (m_nKind != VAR_INPUT && m_nKind != VAR_OUTPUT) return;
    const bool bInput = m_nKind == VAR_INPUT;
    InitIOPort(x, y);

    Pen pen(kBlack, m_pLink ? 2.0f : 1.0f);
    pGraphics->DrawLine(&pen, x, y, m_nPortX, m_nPortY);

    FontFamily family(kFace);
    Font font(&family, kPoints, FontStyleRegular);
    StringFormat format;
    // Labels run from the block's edge into the block.
    format.SetAlignment(bInput ? StringAlignmentNear : StringAlignmentFar);
    format.SetLineAlignment(StringAlignmentCenter);
    SolidBrush brush(m_pLink ? kLinkedLabel : kBlack);
    RectF layout = Layout(x, y - 10, 0, 20);
    pGraphics->DrawString(m_sName, &font, layout, &format, &brush);
    m_nLabelWidth = static_cast<int>(pGraphics->MeasureString(m_sName, &font, layout, &format).width);
}

void CLinkUnit::DrawLink(Graphics* pGraphics)
{
    Pen pen(kBlack, m_bSelected ? 2.0f : 1.0f);
    if (m_bError) {
        pen.SetColor(kLightRed);
        pen.SetWidth(2.0f);
    } else if (m_pPortStart || m_pPortEnd) {
        pen.SetColor(kPortLink);
        pen.SetWidth(2.0f);
    }
    for (size_t i = 1; i < m_vPoint.size(); i++)
        pGraphics->DrawLine(&pen, m_vPoint[i - 1].x, m_vPoint[i - 1].y, m_vPoint[i].x, m_vPoint[i].y);

    SolidBrush brush(kBlack);
    if (m_bSelected) {
        for (size_t i = 0; i < m_vPoint.size(); i++) {
            brush.SetColor(static_cast<int>(i) + 1 == m_nCurrPoint ? kBlack : kHandle);
            pGraphics->FillRectangle(&brush, m_vPoint[i].x - 3, m_vPoint[i].y - 3, 6, 6);
        }
        return;
    }
    // Junction dots mark where a branch leaves its parent link.
    if (m_vPoint.empty()) return;
    if (m_pLinkStart && m_pPortStart) DrawDot(pGraphics, &brush, m_vPoint.front());
    if (m_pLinkEnd && m_pPortEnd) DrawDot(pGraphics, &brush, m_vPoint.back());
}
