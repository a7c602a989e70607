/*
 * Implements drawing calls on a QPainter that it either owns on a Bitmap or borrows. It saves a
 * borrowed painter's state on construction and restores it on destruction, so settings made here
 * end with the Graphics. Coordinates are pixels. Odd-width strokes shift half a pixel to cover
 * whole pixels, and lines with an end cap draw their own arrow head. Text goes through TextRect,
 * which DrawString and MeasureString share so that a measured box matches the drawn one. Each
 * drawn string is also reported to a text sink, shared by all Graphics objects, when one is set.
 */
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "platform/Pen.h"
#include "platform/SolidBrush.h"
#include "platform/StringFormat.h"

namespace {

// Qt puts pixel centres at half coordinates. A stroke of odd width is moved by
// half a pixel so that it covers whole pixels instead of smearing over two.
float StrokeOffset(const Pen* pPen) {
    // The width is rounded and kept at least 1: widths 0.4 and 1 give an offset of 0.5, 2 gives 0,
    // and 3 gives 0.5.
    const long nWidth = std::max(1L, std::lround(pPen->GetWidth()));
    return nWidth % 2 ? 0.5f : 0.0f;
}

QString ToQString(const std::string& sText) {
    QString s = QString::fromUtf8(sText.data(), static_cast<qsizetype>(sText.size()));
    // CRLF pairs are replaced before lone CRs, so 'a\r\nb' gets one line break, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

int AlignmentFlags(const StringFormat* pFormat) {
    static const int kHorizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const int kVertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    if (!pFormat)
        return Qt::AlignLeft | Qt::AlignTop;
    // The alignment values 0 to 2 index the tables; with no format, text sits at the top left.
    return kHorizontal[pFormat->GetAlignment()] | kVertical[pFormat->GetLineAlignment()];
}

// Start of a span of the given extent aligned at an anchor that has no extent.
qreal PlaceAtAnchor(qreal anchor, qreal extent, StringAlignment align) {
    switch (align) {
    // With anchor 100 and extent 40, a centred span starts at 80 and a far one at 60.
    case StringAlignmentCenter: return anchor - extent / 2;
    case StringAlignmentFar: return anchor - extent;
    default: return anchor;
    }
}

Graphics::TextSink& TheTextSink() {
    // One sink serves the process, shared by every Graphics and set by SetTextSink.
    static Graphics::TextSink fnSink;
    return fnSink;
}

RectF ToRectF(const QRectF& rc) {
    return RectF{static_cast<float>(rc.x()), static_cast<float>(rc.y()), static_cast<float>(rc.width()),
                 static_cast<float>(rc.height())};
}

}  // namespace

Graphics::Graphics(Bitmap* pBitmap)
    : m_pOwnPainter(std::make_unique<QPainter>(&pBitmap->GetQImage())), m_pPainter(m_pOwnPainter.get()) {
    m_pPainter->setRenderHint(QPainter::TextAntialiasing);
}

// The saved state is restored in the destructor, so pens, transforms and clips set through this
// object end with it.
Graphics::Graphics(QPainter* pPainter) : m_pPainter(pPainter) { m_pPainter->save(); }

Graphics::~Graphics() {
    // An owned painter is ended so the bitmap is complete; a borrowed one stays active with its
    // earlier state back.
    if (m_pOwnPainter)
        m_pOwnPainter->end();
    else
        m_pPainter->restore();
}

void Graphics::SetSmoothingMode(SmoothingMode mode) {
    m_pPainter->setRenderHint(QPainter::Antialiasing, mode == SmoothingModeAntiAlias);
}

void Graphics::Clear(ARGB color) {
    const QPaintDevice* pDevice = m_pPainter->device();
    m_pPainter->save();
    m_pPainter->resetTransform();
    m_pPainter->setClipping(false);
    // Transform and clip are lifted so the whole device is filled, and Source composition writes
    // the colour's alpha as it is instead of blending it over the old pixels.
    m_pPainter->setCompositionMode(QPainter::CompositionMode_Source);
    m_pPainter->fillRect(QRect(0, 0, pDevice->width(), pDevice->height()), QColor::fromRgba(color));
    m_pPainter->restore();
}

void Graphics::TranslateTransform(float dx, float dy) { m_pPainter->translate(dx, dy); }

void Graphics::ScaleTransform(float sx, float sy) { m_pPainter->scale(sx, sy); }

RectF Graphics::GetVisibleClipBounds() const {
    const QPaintDevice* pDevice = m_pPainter->device();
    // The device's rectangle is mapped back through the inverse transform into drawing
    // coordinates: after TranslateTransform(10, 0), a device 100 pixels wide shows x from -10 to
    // 90.
    QRectF rc = m_pPainter->combinedTransform().inverted().mapRect(QRectF(0, 0, pDevice->width(), pDevice->height()));
    if (m_pPainter->hasClipping())
        rc &= m_pPainter->clipBoundingRect();
    return ToRectF(rc);
}

void Graphics::DrawLine(const Pen* pPen, int x1, int y1, int x2, int y2) {
    DrawLine(pPen, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
}

void Graphics::DrawLine(const Pen* pPen, float x1, float y1, float x2, float y2) {
    // Both ends move by the same offset, so the line keeps its length and direction.
    const float off = StrokeOffset(pPen);
    const PointF from{x1 + off, y1 + off};
    const PointF to{x2 + off, y2 + off};
    if (pPen->GetEndCap())
        DrawArrowHead(pPen, from, to);
    else
        StrokeLine(pPen, from, to);
}

void Graphics::StrokeLine(const Pen* pPen, PointF from, PointF to) {
    m_pPainter->setPen(pPen->GetQPen());
    m_pPainter->drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

// The head's tip is the line's end point; the shaft stops at the head's base
// so a thick pen does not blunt the tip.
void Graphics::DrawArrowHead(const Pen* pPen, PointF from, PointF to) {
    const AdjustableArrowCap& cap = *pPen->GetEndCap();
    // Cap sizes are multiples of the pen width, at least 1: cap height 3 and width 3 with a
    // 2-pixel pen make a head 6 long and 6 wide.
    const qreal scale = std::max(1.0f, pPen->GetWidth());
    const qreal length = std::hypot(to.x - from.x, to.y - from.y);
    // A zero-length line has no direction and draws nothing.
    if (length <= 0)
        return;
    const qreal ux = (to.x - from.x) / length, uy = (to.y - from.y) / length;
    // A line shorter than the head is all head, with an empty shaft.
    const qreal headLength = std::min(length, cap.GetHeight() * scale);
    const qreal halfWidth = cap.GetWidth() * scale / 2;
    const QPointF tip(to.x, to.y);
    const QPointF base = tip - QPointF(ux, uy) * headLength;
    // Perpendicular to the line, reaching half the head's width on each side of the base.
    const QPointF across(-uy * halfWidth, ux * halfWidth);

    StrokeLine(pPen, from, PointF{static_cast<float>(base.x()), static_cast<float>(base.y())});
    const QPolygonF head({tip, base + across, base - across});
    if (cap.IsFilled()) {
        m_pPainter->setPen(Qt::NoPen);
        m_pPainter->setBrush(pPen->GetQPen().color());
    } else {
        // Unfilled, the head is outlined with the pen that StrokeLine just set.
        m_pPainter->setBrush(Qt::NoBrush);
    }
    m_pPainter->drawPolygon(head);
    // The brush is cleared so that later outlines are not filled.
    m_pPainter->setBrush(Qt::NoBrush);
}

void Graphics::DrawRectangle(const Pen* pPen, int x, int y, int width, int height) {
    const float off = StrokeOffset(pPen);
    m_pPainter->setPen(pPen->GetQPen());
    m_pPainter->setBrush(Qt::NoBrush);
    // Only the position is offset; the size is drawn as given.
    m_pPainter->drawRect(QRectF(x + off, y + off, width, height));
}

void Graphics::FillRectangle(const SolidBrush* pBrush, int x, int y, int width, int height) {
    // fillRect fills with the colour directly and leaves the current pen and brush alone.
    m_pPainter->fillRect(QRectF(x, y, width, height), pBrush->GetQColor());
}

void Graphics::FillEllipse(const SolidBrush* pBrush, int x, int y, int width, int height) {
    m_pPainter->setPen(Qt::NoPen);
    m_pPainter->setBrush(pBrush->GetQColor());
    m_pPainter->drawEllipse(QRectF(x, y, width, height));
    m_pPainter->setBrush(Qt::NoBrush);
}

// The rectangle the text is laid out in, and the flags to lay it out with.
// Along an axis of extent 0 the rectangle shrinks or grows to the text's
// natural extent, placed at the anchor by the alignment.
QRectF Graphics::TextRect(const QString& sText, const Font* pFont, const RectF& layout,
                          const StringFormat* pFormat, int* pFlags) const {
    const bool bFreeWidth = layout.width <= 0;
    const bool bFreeHeight = layout.height <= 0;
    *pFlags = AlignmentFlags(pFormat) | (bFreeWidth ? 0 : Qt::TextWordWrap);
    QRectF rc(layout.x, layout.y, layout.width, layout.height);
    if (!bFreeWidth && !bFreeHeight)
        return rc;

    const QFontMetricsF metrics(pFont->GetQFont());
    // With a free width, the text keeps its own line breaks and is measured unwrapped. With a
    // fixed width, it is wrapped in a rectangle made a million pixels taller so its height is not
    // cut.
    const QSizeF natural = bFreeWidth ? metrics.size(0, sText)
                                      : metrics.boundingRect(rc.adjusted(0, 0, 0, 1e6), *pFlags, sText).size();
    const StringFormat defaults;
    const StringFormat& format = pFormat ? *pFormat : defaults;
    if (bFreeWidth) {
        rc.setWidth(natural.width());
        // With layout x 100, width 0, centred, and text 40 wide, the rectangle runs from 80 to
        // 120.
        rc.moveLeft(PlaceAtAnchor(layout.x, natural.width(), format.GetAlignment()));
    }
    if (bFreeHeight) {
        rc.setHeight(natural.height());
        rc.moveTop(PlaceAtAnchor(layout.y, natural.height(), format.GetLineAlignment()));
    }
    *pFlags |= Qt::TextDontClip;
    return rc;
}

void Graphics::DrawString(const std::string& sText, const Font* pFont, const RectF& layout,
                          const StringFormat* pFormat, const SolidBrush* pBrush) {
    // Without a font, nothing is drawn or reported.
    if (!pFont)
        return;
    const QString s = ToQString(sText);
    int nFlags = 0;
    const QRectF rc = TextRect(s, pFont, layout, pFormat, &nFlags);
    m_pPainter->setFont(pFont->GetQFont());
    m_pPainter->setPen(pBrush->GetQColor());
    m_pPainter->drawText(rc, nFlags, s);
    // The sink gets the original UTF-8 text and the bounds that the laid-out text occupies.
    if (TheTextSink())
        TheTextSink()(sText, ToRectF(QFontMetricsF(pFont->GetQFont()).boundingRect(rc, nFlags, s)));
}

RectF Graphics::MeasureString(const std::string& sText, const Font* pFont, const RectF& layout,
                              const StringFormat* pFormat) const {
    // Without a font, the result is an empty rectangle at the layout's origin.
    if (!pFont)
        return RectF{layout.x, layout.y, 0, 0};
    const QString s = ToQString(sText);
    int nFlags = 0;
    const QRectF rc = TextRect(s, pFont, layout, pFormat, &nFlags);
    return ToRectF(QFontMetricsF(pFont->GetQFont()).boundingRect(rc, nFlags, s));
}

// Replaces the sink for every Graphics; an empty function stops the reports.
void Graphics::SetTextSink(TextSink fnSink) { TheTextSink() = std::move(fnSink); }

void Graphics::DrawImage(const Bitmap* pBitmap, int x, int y) {
    // The image is drawn at its own size, its top left at x, y, under the current transform.
    m_pPainter->drawImage(QPoint(x, y), pBitmap->GetQImage());
}
