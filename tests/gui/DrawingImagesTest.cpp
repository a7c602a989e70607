/*
 * Checks built-in image resources: a toolbar strip cut into 17 pieces of 18 by 18 pixels, and four
 * 32 by 32 icons, each of which must hold some ink.
 */
#include <QImage>

#include "DrawingFixture.h"

namespace {

// Ink here means any pixel whose alpha is not zero; a fully transparent or empty image gives
// false.
bool HasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

}  // namespace

// The toolbar resource slices its strip at an image width of 18 pixels.
TEST_F(DrawingTest, ToolbarStripSlicesIntoSeventeenWholeImages) {
    const int kWidth = 18, kHeight = 18, kImages = 17;
    const QImage strip(":/bitmap117.png");
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(strip.width(), kImages * kWidth);
    EXPECT_EQ(strip.height(), kHeight);
    for (int i = 0; i < kImages; ++i) {
        const QImage slice = strip.copy(i * kWidth, 0, kWidth, kHeight);
        EXPECT_TRUE(HasInk(slice)) << "image " << i;
        // Each slice must differ from the next, wrapping round: for i = 16, (16 + 1) % 17 = 0
        // compares the last with the first.
        EXPECT_NE(slice, strip.copy(((i + 1) % kImages) * kWidth, 0, kWidth, kHeight)) << "image " << i;
    }
}

TEST_F(DrawingTest, IconsAreBuiltIn) {
    for (const char* pName : {":/icon130.png", ":/icon135.png", ":/icon136.png", ":/icon138.png"}) {
        const QImage icon(pName);
        EXPECT_EQ(icon.size(), QSize(32, 32)) << pName;
        EXPECT_TRUE(HasInk(icon)) << pName;
    }
}
