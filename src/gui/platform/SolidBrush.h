/*
 * Holds one colour as a QColor built from a packed ARGB value, and gives it back packed or as the
 * QColor.
 */
#pragma once

#include <QColor>

#include "platform/DrawingTypes.h"

// One colour for fills and text.
class SolidBrush {
public:
    explicit SolidBrush(ARGB color) : m_color(QColor::fromRgba(color)) {}

    void SetColor(ARGB color) { m_color = QColor::fromRgba(color); }
    ARGB GetColor() const { return m_color.rgba(); }
    const QColor& GetQColor() const { return m_color; }

private:
    QColor m_color;
};
