#pragma once

#include <memory>

#include <QRect>
#include <gtest/gtest.h>

#include "platform/Bitmap.h"
#include "platform/DrawingStartup.h"
#include "platform/Graphics.h"

// A white anti-aliased surface, prepared the way the canvas prepares its own.
class DrawingTest : public testing::Test {
protected:
    static constexpr ARGB kWhite = 0xFFFFFFFF;

    static void SetUpTestSuite() {
        static const bool bStarted = (DrawingStartup(), true);
        (void)bStarted;
    }

    void SetUp() override { Reset(200, 80); }

    void Reset(int width, int height) {
        m_pGraphics.reset();
        m_pBitmap = std::make_unique<Bitmap>(width, height);
        m_pGraphics = std::make_unique<Graphics>(m_pBitmap.get());
        m_pGraphics->SetSmoothingMode(SmoothingModeAntiAlias);
        m_pGraphics->Clear(kWhite);
    }

    // Ends drawing so the pixels can be read.
    const Bitmap& Finish() {
        m_pGraphics.reset();
        return *m_pBitmap;
    }

    // The smallest rectangle holding every pixel that is no longer white.
    QRect Ink() {
        const Bitmap& bmp = Finish();
        QRect box;
        for (int y = 0; y < bmp.GetHeight(); ++y)
            for (int x = 0; x < bmp.GetWidth(); ++x)
                if (bmp.GetPixel(x, y) != kWhite)
                    box |= QRect(x, y, 1, 1);
        return box;
    }

    std::unique_ptr<Bitmap> m_pBitmap;
    std::unique_ptr<Graphics> m_pGraphics;
};
