#include "platform/Bitmap.h"

#include <algorithm>

#include <QBuffer>

// A minimized window has an empty client area; the surface keeps one pixel so
// that painting on it stays valid.
Bitmap::Bitmap(int width, int height)
    : m_image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32) {
    m_image.fill(Qt::transparent);
}

std::string Bitmap::EncodePng() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "PNG");
    return bytes.toStdString();
}
