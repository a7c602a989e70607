#pragma once

#include <QImage>
#include <string>

#include "platform/DrawingTypes.h"

// An off-screen surface, 32 bits per pixel with alpha.
class Bitmap {
public:
    Bitmap(int width, int height);

    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }
    ARGB GetPixel(int x, int y) const { return m_image.pixel(x, y); }
    QImage& GetQImage() { return m_image; }
    const QImage& GetQImage() const { return m_image; }
    // The surface as the bytes of a PNG file.
    std::string EncodePng() const;

private:
    QImage m_image;
};
