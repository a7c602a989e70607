/*
 * Drives the drawing layer through the DrawingTest fixture and checks the pixels it leaves:
 * rectangle fills, pen width and colour, rectangle outlines, arrow end caps, a small ellipse,
 * translation against Clear, and copying a finished bitmap onto a window painter. Each test draws
 * through m_pGraphics, then reads the result through Finish or Ink. Pixels are compared as
 * 0xAARRGGBB words, with 0xFFFFFFFF as white. Loops call Reset before each case so that each case
 * draws on its own surface. InkInColumn and InkInRow measure a stroke's thickness by counting
 * non-white pixels across it.
 */
#include <QImage>
#include <QPainter>

#include "DrawingFixture.h"
#include "platform/Pen.h"
#include "platform/SolidBrush.h"

namespace {

// Pixels in a column that differ from white.
int InkInColumn(const Bitmap& bmp, int x) {
    // Each comparison adds 0 or 1, so an anti-aliased grey pixel counts as much as full ink.
    int n = 0;
    for (int y = 0; y < bmp.GetHeight(); ++y)
        n += bmp.GetPixel(x, y) != 0xFFFFFFFF;
    return n;
}

// Counts non-white pixels along row y. A 1-pixel vertical line adds exactly 1, which is how the
// outline and cap tests measure width.
int InkInRow(const Bitmap& bmp, int y) {
    int n = 0;
    for (int x = 0; x < bmp.GetWidth(); ++x)
        n += bmp.GetPixel(x, y) != 0xFFFFFFFF;
    return n;
}

}  // namespace

// FillRectangle(10, 20, 30, 15) covers x 10..39 and y 20..34. The test checks two opposite inside
// corners and the first pixel past the left, right and bottom edges.
TEST_F(DrawingTest, FilledRectangleCoversExactlyItsPixelsInTheBrushColour) {
    SolidBrush brush(0xFF000000);
    // The colour is changed after construction, so the fill must use the brush's current colour
    // and not the black it was built with.
    brush.SetColor(0xFFDCDCFF);
    m_pGraphics->FillRectangle(&brush, 10, 20, 30, 15);
    const Bitmap& bmp = Finish();
    EXPECT_EQ(bmp.GetPixel(10, 20), 0xFFDCDCFFu);
    EXPECT_EQ(bmp.GetPixel(39, 34), 0xFFDCDCFFu);
    EXPECT_EQ(bmp.GetPixel(9, 20), 0xFFFFFFFFu);
    EXPECT_EQ(bmp.GetPixel(40, 34), 0xFFFFFFFFu);
    EXPECT_EQ(bmp.GetPixel(39, 35), 0xFFFFFFFFu);
}

TEST_F(DrawingTest, PenWidthAndColourSetLastApplyToTheNextLine) {
    struct Case {
        float width;
        int covered;
    };
    // For a horizontal line on an integer row, each width should ink exactly that many rows, with
    // no extra anti-aliased row.
    const Case cases[] = {{1.0f, 1}, {2.0f, 2}, {3.0f, 3}};
    for (const Case& c : cases) {
        Reset(100, 40);
        Pen pen(0xFF000000, 1.0f);
        pen.SetWidth(c.width);
        pen.SetColor(0xFFFF6464);
        m_pGraphics->DrawLine(&pen, 10, 20, 90, 20);
        const Bitmap& bmp = Finish();
        // Column 50 lies well inside the line from x 10 to 90, away from both end caps.
        EXPECT_EQ(InkInColumn(bmp, 50), c.covered) << "width " << c.width;
        EXPECT_EQ(bmp.GetPixel(50, 20), 0xFFFF6464u) << "width " << c.width;
    }
}

// With a 1-pixel pen, DrawRectangle(10, 10, 20, 10) puts its edges on x 10 and 30 and on y 10 and
// 20, so the outline spans width + 1 pixels.
TEST_F(DrawingTest, OutlineRunsThroughTheRectanglesCornerPixels) {
    Pen pen(0xFF000000, 1.0f);
    m_pGraphics->DrawRectangle(&pen, 10, 10, 20, 10);
    const Bitmap& bmp = Finish();
    EXPECT_EQ(bmp.GetPixel(10, 15), 0xFF000000u);
    EXPECT_EQ(bmp.GetPixel(30, 15), 0xFF000000u);
    // The midpoint stays white because the outline does not fill the rectangle.
    EXPECT_EQ(bmp.GetPixel(20, 15), 0xFFFFFFFFu);
    // Row 15 crosses only the two side edges, and column 20 crosses only the top and bottom edges.
    EXPECT_EQ(InkInRow(bmp, 15), 2);
    EXPECT_EQ(InkInColumn(bmp, 20), 2);
}

TEST_F(DrawingTest, ArrowCapWidensTheLineOnlyAtItsEnd) {
    // The head is 8 pixels long and 4 wide: 2 pixels from the tip it is
    // still narrow, 6 pixels back it spans about 3 pixels, far back only the
    // 1-pixel shaft remains.
    struct Case {
        // Worked numbers: "up" has its tip at y 12, so nearHead 18 is 6 pixels back; "right" ends
        // at x 180, so 174; "left" ends at x 20, so 26.
        const char* name;
        int x1, y1, x2, y2;
        bool vertical;    // probe rows across a vertical line, else columns
        int nearHead;     // probe 6 pixels back from the tip
        int shaft;        // probe on the shaft
    };
    const Case cases[] = {
        {"up", 50, 70, 50, 12, true, 18, 40},
        {"right", 20, 40, 180, 40, false, 174, 100},
        {"left", 180, 40, 20, 40, false, 26, 100},
    };
    for (const Case& c : cases) {
        // Each direction is drawn with and without the cap, so any widening near the tip comes
        // from the cap alone.
        for (bool bCap : {true, false}) {
            Reset(200, 80);
            Pen pen(0xFF000000, 1.0f);
            const AdjustableArrowCap cap(8.0f, 4.0f, true);
            if (bCap)
                pen.SetCustomEndCap(&cap);
            m_pGraphics->DrawLine(&pen, c.x1, c.y1, c.x2, c.y2);
            const Bitmap& bmp = Finish();
            auto across = [&](int at) { return c.vertical ? InkInRow(bmp, at) : InkInColumn(bmp, at); };
            // The shaft must stay 1 pixel wide even with a cap, so the head widens only the end of
            // the line.
            EXPECT_EQ(across(c.shaft), 1) << c.name << (bCap ? " with cap" : "");
            if (bCap)
                EXPECT_GE(across(c.nearHead), 3) << c.name;
            else
                EXPECT_EQ(across(c.nearHead), 1) << c.name;
        }
    }
}

// FillEllipse(40, 30, 6, 6) must ink its centre pixel (43, 33) and keep every inked pixel inside
// the 6 x 6 square.
TEST_F(DrawingTest, FilledEllipseStaysInsideItsSquare) {
    SolidBrush brush(0xFF000000);
    m_pGraphics->FillEllipse(&brush, 40, 30, 6, 6);
    const QRect ink = Ink();
    EXPECT_EQ(m_pBitmap->GetPixel(43, 33), 0xFF000000u);
    EXPECT_TRUE(QRect(40, 30, 6, 6).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    // A circle, not a square: the corners stay (nearly) white.
    EXPECT_GT(qGray(m_pBitmap->GetPixel(40, 30)), 200);
}

// The translation (-30, 12) moves the fill at (40, 0) to (10, 12). Clear must ignore the transform
// and cover the whole surface, out to corner (199, 79), so that (40, 0) keeps the clear colour.
TEST_F(DrawingTest, TranslationShiftsDrawingButNotClear) {
    SolidBrush brush(0xFF0000C8);
    m_pGraphics->TranslateTransform(-30, 12);
    m_pGraphics->Clear(0xFFFFFF00);
    m_pGraphics->FillRectangle(&brush, 40, 0, 5, 5);
    const Bitmap& bmp = Finish();
    EXPECT_EQ(bmp.GetPixel(10, 12), 0xFF0000C8u);
    EXPECT_EQ(bmp.GetPixel(40, 0), 0xFFFFFF00u);
    EXPECT_EQ(bmp.GetPixel(199, 79), 0xFFFFFF00u);
}

// The frame is drawn first, then copied onto a black 200 x 80 image through a Graphics wrapped
// around a painter.
TEST_F(DrawingTest, BitmapCopiedToAWindowPainterInOneCall) {
    SolidBrush brush(0xFFFF0000);
    m_pGraphics->FillRectangle(&brush, 5, 5, 10, 10);
    const Bitmap& frame = Finish();

    QImage window(200, 80, QImage::Format_ARGB32);
    window.fill(Qt::black);
    QPainter painter(&window);
    {
        // Translating by 100 and drawing at -100 puts the frame at the window's origin, which
        // tests that the two offsets combine.
        Graphics onWindow(&painter);
        onWindow.TranslateTransform(100, 0);  // must not outlive this context
        onWindow.DrawImage(&frame, -100, 0);
    }
    // Drawn after the inner Graphics is gone, this fill must land on pixel (0, 0). That shows the
    // translation did not remain on the painter.
    painter.fillRect(QRect(0, 0, 1, 1), Qt::blue);
    painter.end();
    EXPECT_EQ(window.pixel(5, 5), 0xFFFF0000u);
    // The far corner is white, not black, so the whole frame, background included, was copied in
    // the one DrawImage call.
    EXPECT_EQ(window.pixel(199, 79), 0xFFFFFFFFu);
    EXPECT_EQ(window.pixel(0, 0), 0xFF0000FFu);
}
