/*
 * Wraps a QPen with flat caps and miter joins, and keeps a copied arrow end cap that a null
 * pointer clears.
 */
#include "platform/Pen.h"

Pen::Pen(ARGB color, float width)
    : m_pen(QColor::fromRgba(color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin) {}

void Pen::SetColor(ARGB color) { m_pen.setColor(QColor::fromRgba(color)); }

void Pen::SetWidth(float width) { m_pen.setWidthF(width); }

void Pen::SetCustomEndCap(const AdjustableArrowCap* pCap) {
    if (pCap)
        m_endCap = *pCap;
    else
        m_endCap.reset();
}
