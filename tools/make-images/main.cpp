// Paints the toolbar strip and the icons of the desktop program into PNG files.
// Usage: make-images OUTPUT_DIR
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// The toolbar resource slices the strip at this width; each image fills its
// cell exactly, so every slice is one whole image.
constexpr int kCell = 18;
constexpr int kIcon = 32;

const QColor kInk(0x20, 0x20, 0x20);

using Painter = std::function<void(QPainter&)>;

// Draws a sheet with its top-right corner folded down, outlined in kInk and filled with fill;
// DrawNew, DrawCopy, DrawPaste and DrawEditor all build on it.
void Page(QPainter& p, QRectF rc, QColor fill = Qt::white) {
    // The fold is a third of the width. For DrawNew's rect (3.5, 1.5, 11, 15), right is 14.5 and
    // fold is about 3.67, so the cut runs from x ≈ 10.83 on the top edge to y ≈ 5.17 on the right
    // edge.
    const qreal fold = rc.width() / 3;
    QPainterPath path;
    path.moveTo(rc.topLeft());
    path.lineTo(rc.right() - fold, rc.top());
    path.lineTo(rc.right(), rc.top() + fold);
    path.lineTo(rc.bottomRight());
    path.lineTo(rc.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(fill);
    p.drawPath(path);
    // These two lines draw the crease of the folded corner, which the outline path alone does not
    // show.
    p.drawLine(QPointF(rc.right() - fold, rc.top()), QPointF(rc.right() - fold, rc.top() + fold));
    p.drawLine(QPointF(rc.right() - fold, rc.top() + fold), QPointF(rc.right(), rc.top() + fold));
}

void DrawNew(QPainter& p) { Page(p, QRectF(3.5, 1.5, 11, 15)); }

void DrawOpen(QPainter& p) {
    p.setPen(QPen(QColor(0x80, 0x60, 0x10), 1));
    p.setBrush(QColor(0xF0, 0xC8, 0x50));
    // The back of the folder, with its tab, is drawn first so that the slanted front flap drawn
    // next covers its lower half.
    p.drawPolygon(QPolygonF({{1.5, 4.5}, {6.5, 4.5}, {8.5, 6.5}, {14.5, 6.5}, {14.5, 15.5}, {1.5, 15.5}}));
    p.setBrush(QColor(0xFF, 0xE0, 0x80));
    p.drawPolygon(QPolygonF({{4.5, 9.5}, {17.5, 9.5}, {14.5, 15.5}, {1.5, 15.5}}));
}

void DrawSave(QPainter& p) {
    p.setPen(QPen(QColor(0x10, 0x20, 0x60), 1));
    p.setBrush(QColor(0x30, 0x50, 0xB0));
    p.drawRect(QRectF(1.5, 1.5, 15, 15));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 9, 6));
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(QRectF(4.5, 10.5, 9, 6));
    // fillRect ignores the pen and brush, so this paints a borderless blue notch inside the white
    // label drawn above.
    p.fillRect(QRectF(10, 2, 2, 4), QColor(0x30, 0x50, 0xB0));
}

void DrawPrinter(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 9, 6));
    p.setBrush(QColor(0xA0, 0xA0, 0xA0));
    p.drawRoundedRect(QRectF(1.5, 6.5, 15, 7), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 11.5, 9, 5));
    p.drawLine(QPointF(6, 13.5), QPointF(12, 13.5));
    p.fillRect(QRectF(13, 8, 2, 1.5), QColor(0x20, 0xC0, 0x20));
}

void DrawCut(QPainter& p) {
    p.setPen(QPen(QColor(0x50, 0x50, 0x60), 1.5));
    p.drawLine(QPointF(5, 1.5), QPointF(11.5, 11));
    p.drawLine(QPointF(13, 1.5), QPointF(6.5, 11));
    p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 1.5));
    p.setBrush(Qt::NoBrush);
    // The ring handles are drawn after the blades so they sit on top where the two overlap.
    p.drawEllipse(QPointF(5, 13.5), 3, 3);
    p.drawEllipse(QPointF(13, 13.5), 3, 3);
}

void DrawCopy(QPainter& p) {
    Page(p, QRectF(1.5, 1.5, 9, 11));
    // The second page is painted later, so it covers the lower-right part of the first one.
    Page(p, QRectF(7.5, 5.5, 9, 11));
}

void DrawPaste(QPainter& p) {
    p.setPen(QPen(QColor(0x60, 0x40, 0x10), 1));
    p.setBrush(QColor(0xC0, 0x90, 0x50));
    p.drawRoundedRect(QRectF(1.5, 2.5, 11, 14), 1.5, 1.5);
    p.setBrush(QColor(0xB0, 0xB0, 0xB0));
    p.drawRect(QRectF(4.5, 1.5, 5, 3));
    Page(p, QRectF(7.5, 6.5, 9, 10));
}

void DrawDelete(QPainter& p) {
    // Round caps keep the thick stroke ends from looking clipped at the corners of the cross.
    p.setPen(QPen(QColor(0xD0, 0x10, 0x10), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(14, 14));
    p.drawLine(QPointF(14, 4), QPointF(4, 14));
}

// A block of the diagram in its canvas colour, marked with the letter of its type.
Painter Letter(char c, QColor fill) {
    // c and fill are captured by value, so the returned painter stays usable after Letter returns,
    // as the toolbar vector in main needs.
    return [c, fill](QPainter& p) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(fill);
        p.drawRect(QRectF(1.5, 1.5, 15, 15));
        // If the named family is missing, the style hint lets Qt pick another sans-serif font.
        QFont font("DejaVu Sans");
        font.setStyleHint(QFont::SansSerif);
        font.setBold(true);
        font.setPixelSize(13);
        p.setFont(font);
        p.setPen(kInk);
        p.drawText(QRectF(1, 1, 16, 16), Qt::AlignCenter, QString(QChar(c)));
    };
}

void DrawCompile(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x50, 0x60, 0x80));
    const QPointF centre(9, 9);
    for (int i = 0; i < 8; ++i) {
        // save and restore around each tooth keep the rotations from adding up, so tooth i is
        // always at 45·i degrees.
        p.save();
        p.translate(centre);
        p.rotate(45.0 * i);
        // In rotated coordinates each tooth spans radius 4 to 8. With its centre at 9, the wheel
        // reaches from 1 to 17 and stays inside the 18-pixel cell. The body circle of radius 5.5
        // hides the teeth's inner ends.
        p.drawRect(QRectF(-1.5, -8, 3, 4));
        p.restore();
    }
    p.drawEllipse(centre, 5.5, 5.5);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 2.2, 2.2);
}

void DrawStart(QPainter& p) {
    p.setPen(QPen(QColor(0x10, 0x70, 0x10), 1));
    p.setBrush(QColor(0x30, 0xC0, 0x30));
    p.drawPolygon(QPolygonF({{4.5, 2.5}, {15.5, 9}, {4.5, 15.5}}));
}

void DrawStop(QPainter& p) {
    p.setPen(QPen(QColor(0x80, 0x10, 0x10), 1));
    p.setBrush(QColor(0xE0, 0x30, 0x30));
    p.drawRect(QRectF(3.5, 3.5, 11, 11));
}

void DrawGenerate(QPainter& p) {
    p.setPen(QPen(QColor(0x90, 0x60, 0x00), 1));
    p.setBrush(QColor(0xFF, 0xD0, 0x20));
    p.drawPolygon(QPolygonF({{10.5, 0.5}, {3.5, 10.5}, {8.5, 10.5}, {6.5, 17.5}, {14.5, 6.5}, {9.5, 6.5}, {12.5, 0.5}}));
}

// Two blocks of a diagram joined by a link, with arrow-free port stubs.
void Diagram(QPainter& p, qreal s) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(0xDC, 0xDC, 0xFF));
    p.drawRect(QRectF(3.5 * s, 5.5 * s, 9 * s, 8 * s));
    p.setBrush(QColor(0xFF, 0xDC, 0xDC));
    p.drawRect(QRectF(19.5 * s, 16.5 * s, 9 * s, 8 * s));
    // Half a pixel is added after scaling, so at s = 1 the header line sits at y = 8 inside the
    // block whose top edge is at 5.5.
    p.drawLine(QPointF(3.5 * s, 7.5 * s + 0.5), QPointF(12.5 * s, 7.5 * s + 0.5));
    p.drawLine(QPointF(19.5 * s, 18.5 * s + 0.5), QPointF(28.5 * s, 18.5 * s + 0.5));
    p.setPen(QPen(QColor(0x64, 0x64, 0xFF), 2));
    // The link leaves the right edge of the first block at x = 12.5, drops at x = 16 and enters
    // the left edge of the second block at x = 19.5. Every shown call passes s = 1.0.
    p.drawPolyline(QPolygonF({{12.5 * s, 10.5 * s}, {16 * s, 10.5 * s}, {16 * s, 21.5 * s}, {19.5 * s, 21.5 * s}}));
}

void DrawApplication(QPainter& p) {
    p.setPen(QPen(QColor(0x20, 0x30, 0x70), 1));
    p.setBrush(QColor(0x40, 0x70, 0xC0));
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 5, 5);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2.5, 3.5, 27, 25), 2, 2);
    Diagram(p, 1.0);
}

void DrawCanvas(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 2.5, 31, 27));
    p.setPen(QPen(QColor(0xD0, 0xD0, 0xD0), 1, Qt::DotLine));
    // x takes the values 5, 11, 17, 23 and 29, giving five dotted guides. They are drawn before
    // Diagram, so the blocks cover them.
    for (int x = 5; x < 32; x += 6)
        p.drawLine(QPointF(x + 0.5, 3), QPointF(x + 0.5, 29));
    Diagram(p, 1.0);
}

void DrawScope(QPainter& p) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(QColor(0x10, 0x20, 0x10));
    p.drawRoundedRect(QRectF(0.5, 2.5, 31, 27), 3, 3);
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1));
    p.drawLine(QPointF(4.5, 6), QPointF(4.5, 25.5));
    p.drawLine(QPointF(4.5, 25.5), QPointF(29, 25.5));
    QPainterPath wave;
    for (int i = 0; i <= 48; ++i) {
        const qreal x = 5 + i * 0.5;
        // The 49 samples run x from 5 to 29, and the phase grows to 12.96 rad, about two sine
        // cycles. y stays between 8.5 and 22.5, inside the axes.
        const qreal y = 15.5 - 7 * std::sin(i * 0.27);
        // Only the first sample starts the path; each later one extends it.
        i ? wave.lineTo(x, y) : wave.moveTo(x, y);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x40, 0xFF, 0x40), 1.5));
    p.drawPath(wave);
}

void DrawEditor(QPainter& p) {
    Page(p, QRectF(4.5, 0.5, 23, 31));
    const QColor colours[] = {QColor(0x00, 0x00, 0xC0), kInk, QColor(0x00, 0x80, 0x00), kInk, QColor(0xC0, 0x00, 0x00), kInk};
    const int lengths[] = {10, 14, 12, 9, 13, 7};
    for (int i = 0; i < 6; ++i) {
        // The first and last rows start flush and the four rows between are indented by 3, like
        // the body of a block of code.
        const int indent = (i == 0 || i == 5) ? 0 : 3;
        // Rows start at y = 9 and are 3.5 apart, so the last one ends at y = 28. The widest row
        // ends at x = 24. Both stay inside the page drawn above.
        p.fillRect(QRectF(7 + indent, 9 + 3.5 * i, lengths[i], 1.5), colours[i]);
    }
}

QImage Paint(int width, int height, const std::vector<Painter>& painters, int cell) {
    QImage image(width, height, QImage::Format_ARGB32);
    // Starting fully transparent leaves every unpainted pixel at alpha 0 in the saved PNG.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < painters.size(); ++i) {
        p.save();
        // The clip keeps a painter from bleeding into a neighbour's cell. The translation lets
        // every painter draw in its own 0..cell coordinates. For example, DrawStop at index 15
        // lands at x 270 to 288 of the strip.
        p.setClipRect(QRect(static_cast<int>(i) * cell, 0, cell, height));
        p.translate(static_cast<qreal>(i) * cell, 0);
        painters[i](p);
        p.restore();
    }
    return image;
}

bool Save(const QImage& image, const QDir& dir, const char* pName) {
    // QImage::save picks the PNG format from the file suffix. A failure is reported but does not
    // stop the other images from being written.
    if (image.save(dir.filePath(pName)))
        return true;
    std::fprintf(stderr, "make-images: cannot write %s\n", qPrintable(dir.filePath(pName)));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage, 1 means at least one file could not be written, and 0 means
    // success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-images OUTPUT_DIR\n");
        return 2;
    }
    // Setting the offscreen platform lets the tool run without a display. A platform the user has
    // already set is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));

    // In toolbar order: file, clipboard, block types, simulation.
    const std::vector<Painter> toolbar = {
        DrawNew, DrawOpen, DrawSave, DrawPrinter, DrawCut, DrawCopy, DrawPaste, DrawDelete,
        Letter('I', QColor(0xFF, 0xFF, 0xDC)), Letter('O', QColor(0xFF, 0xFF, 0xDC)),
        Letter('F', QColor(0xDC, 0xDC, 0xFF)), Letter('S', QColor(0xFF, 0xDC, 0xDC)),
        Letter('T', QColor(0xFF, 0xFF, 0xE6)),
        DrawCompile, DrawStart, DrawStop, DrawGenerate,
    };
    const int n = static_cast<int>(toolbar.size());
    // With 17 painters, the strip is 306 × 18 pixels. Using &= instead of && means every image is
    // still attempted after an earlier one fails.
    bool ok = Save(Paint(n * kCell, kCell, toolbar, kCell), dir, "bitmap117.png");
    ok &= Save(Paint(kIcon, kIcon, {DrawApplication}, kIcon), dir, "icon130.png");
    ok &= Save(Paint(kIcon, kIcon, {DrawCanvas}, kIcon), dir, "icon135.png");
    ok &= Save(Paint(kIcon, kIcon, {DrawScope}, kIcon), dir, "icon136.png");
    ok &= Save(Paint(kIcon, kIcon, {DrawEditor}, kIcon), dir, "icon138.png");
    return ok ? 0 : 1;
}
