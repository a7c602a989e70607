#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/DrawingTypes.h"

class QPainter;
class QRectF;
class QString;
class Bitmap;
class Font;
class Pen;
class SolidBrush;
class StringFormat;

// A drawing context on a bitmap, or on the painter a window hands out while it
// paints. Coordinates are pixels of the surface, shifted by the world
// translation; integer points are pixel centres, so a 1-pixel line at an
// integer coordinate covers exactly one row or column of pixels.
class Graphics {
public:
    explicit Graphics(Bitmap* pBitmap);
    // Draws through a painter owned by the caller; its state is restored when
    // this context ends.
    explicit Graphics(QPainter* pPainter);
    ~Graphics();

    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    void SetSmoothingMode(SmoothingMode mode);
    // The whole surface takes the colour, whatever the translation.
    void Clear(ARGB color);
    void TranslateTransform(float dx, float dy);
    // Later drawing is scaled by sx and sy about the current origin.
    void ScaleTransform(float sx, float sy);
    // The part of the surface that drawing can still change, in world
    // coordinates: what lies outside it need not be drawn.
    RectF GetVisibleClipBounds() const;

    // Mixed or double coordinates are ambiguous on purpose: the caller says
    // whether it means whole pixels or fractions.
    void DrawLine(const Pen* pPen, int x1, int y1, int x2, int y2);
    void DrawLine(const Pen* pPen, float x1, float y1, float x2, float y2);
    void DrawRectangle(const Pen* pPen, int x, int y, int width, int height);
    void FillRectangle(const SolidBrush* pBrush, int x, int y, int width, int height);
    void FillEllipse(const SolidBrush* pBrush, int x, int y, int width, int height);

    // Text is a byte string read as UTF-8. A layout extent of 0 does not wrap
    // or clip along that axis: the text is placed by the alignment alone.
    void DrawString(const std::string& sText, const Font* pFont, const RectF& layout,
                    const StringFormat* pFormat, const SolidBrush* pBrush);
    // The bounding rectangle of the text as DrawString would draw it.
    RectF MeasureString(const std::string& sText, const Font* pFont, const RectF& layout,
                        const StringFormat* pFormat) const;

    void DrawImage(const Bitmap* pBitmap, int x, int y);

    // Sees every string any context draws, with the rectangle its glyphs
    // cover, so that tests can read what a window wrote. Empty: nobody looks.
    using TextSink = std::function<void(const std::string& sText, const RectF& bounds)>;
    static void SetTextSink(TextSink fnSink);

private:
    void StrokeLine(const Pen* pPen, PointF from, PointF to);
    void DrawArrowHead(const Pen* pPen, PointF from, PointF to);
    QRectF TextRect(const QString& sText, const Font* pFont, const RectF& layout,
                    const StringFormat* pFormat, int* pFlags) const;

    std::unique_ptr<QPainter> m_pOwnPainter;
    QPainter* m_pPainter;
};
