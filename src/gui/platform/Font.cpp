/*
 * Converts points to 96-dpi pixels, rounded and at least 1 (10 points give 13), with the drawn
 * family and boldness.
 */
#include "platform/Font.h"

#include <algorithm>
#include <cmath>

#include "platform/FontFamily.h"

Font::Font(const FontFamily* pFamily, float points, FontStyle style) {
    m_font.setFamily(pFamily->GetDrawnFamily());
    m_font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0f / 72.0f))));
    m_font.setBold(style == FontStyleBold);
}
