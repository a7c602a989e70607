#pragma once

#include <QFont>

#include "platform/DrawingTypes.h"

class FontFamily;

// A font of a family at a size in points, sized for 96 dots per inch whatever
// the device, so a 10-point label is 13 pixels high on screen and in bitmaps.
class Font {
public:
    Font(const FontFamily* pFamily, float points, FontStyle style = FontStyleRegular);

    const QFont& GetQFont() const { return m_font; }

private:
    QFont m_font;
};
