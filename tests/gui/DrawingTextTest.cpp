/*
 * Checks text measurement and drawing through the DrawingTest fixture. MeasureString returns a
 * RectF box for a string laid out in a rectangle under a StringFormat, DrawString inks it, and Ink
 * yields a QRect of the drawn pixels. The tests compare that QRect with the box or with fixed
 * pixel bounds. The cases cover bold against regular width, alignment inside a layout rectangle,
 * zero-width layouts that stay on one line anchored at their x, wrapping at words and at CR LF,
 * and font families that are missing or lack a glyph. Loops call Reset before drawing each case.
 */
#include <string>

#include "DrawingFixture.h"
#include "platform/Font.h"
#include "platform/FontFamily.h"
#include "platform/SolidBrush.h"
#include "platform/StringFormat.h"

namespace {

// Builds a format from the first value as the horizontal alignment and the second as the vertical
// alignment. The alignment test's cases bound the ink's left and right edges by the first value
// and its top and bottom edges by the second.
StringFormat Format(StringAlignment align, StringAlignment lineAlign) {
    StringFormat format;
    format.SetAlignment(align);
    format.SetLineAlignment(lineAlign);
    return format;
}

}  // namespace

TEST_F(DrawingTest, BoldTahomaIsMeasuredAndDrawn) {
    const FontFamily family("Tahoma");
    // This is an ASSERT because every comparison below depends on the family being present rather
    // than replaced.
    ASSERT_TRUE(family.IsAvailable());
    const Font bold(&family, 10.0f, FontStyleBold);
    const Font regular(&family, 10.0f, FontStyleRegular);
    const StringFormat format;
    // The layout has zero width and height 20, which later tests show keeps the text on one
    // unwrapped line starting at x 10.
    const RectF layout{10, 10, 0, 20};

    const RectF boldBox = m_pGraphics->MeasureString("Integrator", &bold, layout, &format);
    const RectF regularBox = m_pGraphics->MeasureString("Integrator", &regular, layout, &format);
    // The same text, size and format are measured in both weights, so only the weight can make the
    // bold box wider.
    EXPECT_GT(boldBox.width, regularBox.width);
    // 10 points at 96 dpi: a line about 13 pixels high plus leading.
    EXPECT_GE(boldBox.height, 12.0f);
    EXPECT_LE(boldBox.height, 20.0f);

    SolidBrush brush(0xFF000000);
    m_pGraphics->DrawString("Integrator", &bold, layout, &format, &brush);
    const QRect ink = Ink();
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 10);
    // The ink must end within the measured width from x 10, plus one pixel of anti-aliasing slack.
    EXPECT_LE(ink.right(), 10 + boldBox.width + 1);
}

TEST_F(DrawingTest, AlignmentPlacesTextInsideTheLayoutRectangle) {
    // Layout (20, 10, 160, 60): its centre is at (100, 40).
    struct Case {
        const char* name;
        StringAlignment align, lineAlign;
        int left, right;    // bounds for the ink's left and right edges
        int top, bottom;    // bounds for the ink's top and bottom edges
    };
    // Layout x runs 20..180 and y runs 10..70. "near near" keeps the ink in the top-left part (x
    // 20..60, y 10..26). "center" stays within 30 pixels of x 100 and 10 pixels of y 40. "far"
    // ends at the right and bottom edges (x 140..180, y 54..70).
    const Case cases[] = {
        {"near near", StringAlignmentNear, StringAlignmentNear, 20, 60, 10, 26},
        {"center center", StringAlignmentCenter, StringAlignmentCenter, 70, 130, 30, 50},
        {"far far", StringAlignmentFar, StringAlignmentFar, 140, 180, 54, 70},
    };
    const FontFamily family("Tahoma");
    const Font font(&family, 10.0f);
    SolidBrush brush(0xFF000000);
    for (const Case& c : cases) {
        Reset(200, 80);
        const StringFormat format = Format(c.align, c.lineAlign);
        m_pGraphics->DrawString("Gain", &font, RectF{20, 10, 160, 60}, &format, &brush);
        const QRect ink = Ink();
        EXPECT_GE(ink.left(), c.left) << c.name;
        EXPECT_LE(ink.right(), c.right) << c.name;
        EXPECT_GE(ink.top(), c.top) << c.name;
        EXPECT_LE(ink.bottom(), c.bottom) << c.name;
    }
}

TEST_F(DrawingTest, ZeroWidthLayoutKeepsOneLineAnchoredByAlignment) {
    // Port labels: the anchor is the block's edge at x = 100, the row is
    // centred on y = 40.
    struct Case {
        const char* name;
        StringAlignment align;
        int minLeft, maxLeft, minRight, maxRight;
    };
    // Worked bounds: "near" must start at x 100..103 and run right; "center" must straddle x 100;
    // "far" must end at x 97..100, just left of the anchor.
    const Case cases[] = {
        {"near", StringAlignmentNear, 100, 103, 101, 199},
        {"center", StringAlignmentCenter, 1, 99, 101, 199},
        {"far", StringAlignmentFar, 1, 99, 97, 100},
    };
    const std::string sText = "alpha beta";
    const FontFamily family("Tahoma");
    const Font font(&family, 10.0f);
    SolidBrush brush(0xFF0000C8);
    for (const Case& c : cases) {
        Reset(200, 80);
        const StringFormat format = Format(c.align, StringAlignmentCenter);
        // Width 0 at x 100 and height 20 from y 30 put the vertical centre at y 40.
        const RectF layout{100, 30, 0, 20};
        const RectF box = m_pGraphics->MeasureString(sText, &font, layout, &format);
        m_pGraphics->DrawString(sText, &font, layout, &format, &brush);
        const QRect ink = Ink();
        EXPECT_GE(ink.left(), c.minLeft) << c.name;
        EXPECT_LE(ink.left(), c.maxLeft) << c.name;
        EXPECT_GE(ink.right(), c.minRight) << c.name;
        EXPECT_LE(ink.right(), c.maxRight) << c.name;
        // Fewer than 16 pixels of height means "alpha beta" stayed on one line despite the zero
        // width.
        EXPECT_LT(ink.height(), 16) << c.name << ": wrapped";
        EXPECT_GT(box.width, 40.0f) << c.name;
        EXPECT_LT(box.height, 20.0f) << c.name;
        // The measured box must cover the drawn ink horizontally, so measuring and drawing agree
        // for each alignment.
        EXPECT_LE(box.x, ink.left() + 1) << c.name;
        EXPECT_GE(box.x + box.width, ink.right()) << c.name;
    }
}

TEST_F(DrawingTest, PositiveWidthWrapsAtWordsAndLineBreaksCount) {
    struct Case {
        const char* name;
        std::string sText;
        float width;
        int lines;
    };
    // Width 50 splits the three words onto 3 lines, width 0 keeps them on 1, and "\r\n" counts as
    // one break and gives 2 lines rather than 3.
    const Case cases[] = {
        {"wrapped", "alpha beta gamma", 50, 3},
        {"unwrapped", "alpha beta gamma", 0, 1},
        {"CR LF", "alpha\r\nbeta", 0, 2},
    };
    const FontFamily family("Tahoma");
    const Font font(&family, 10.0f);
    const StringFormat format;
    // The unit is the height of one measured line of "alpha". Each case must come to lines times
    // that height, within 1 pixel.
    const RectF oneLine = m_pGraphics->MeasureString("alpha", &font, RectF{0, 0, 0, 0}, &format);
    for (const Case& c : cases) {
        const RectF box = m_pGraphics->MeasureString(c.sText, &font, RectF{0, 0, c.width, 200}, &format);
        EXPECT_NEAR(box.height, c.lines * oneLine.height, 1.0f) << c.name;
    }
}

TEST_F(DrawingTest, FontFamiliesStandInWhenMissingAndTextIsStillDrawn) {
    struct Case {
        const char* family;
        bool available;
        std::string sText;
    };
    // A missing family must still report unavailable, yet its text must be measured and drawn more
    // than 10 pixels wide. The last case needs glyphs that come from another font.
    const Case cases[] = {
        {"Tahoma", true, "Sum"},
        {"FixedSys", true, "Sum"},
        {"No Such Family", false, "Sum"},
        {"Tahoma", true, "\xE6\x96\x87\xE4\xBB\xB6"},  // Chinese glyphs come from another font
    };
    for (const Case& c : cases) {
        Reset(200, 80);
        const FontFamily family(c.family);
        EXPECT_EQ(family.IsAvailable(), c.available) << c.family;
        const Font font(&family, 10.0f, FontStyleBold);
        const StringFormat format;
        SolidBrush brush(0xFF000000);
        const RectF box = m_pGraphics->MeasureString(c.sText, &font, RectF{10, 10, 0, 0}, &format);
        m_pGraphics->DrawString(c.sText, &font, RectF{10, 10, 0, 0}, &format, &brush);
        EXPECT_GT(box.width, 10.0f) << c.family << " " << c.sText;
        EXPECT_GE(Ink().width(), 10) << c.family << " " << c.sText;
    }
}
