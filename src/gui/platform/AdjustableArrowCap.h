#pragma once

// An arrow head at the end of a line. Height runs along the line, width across
// it; both are in units of the pen's width.
class AdjustableArrowCap {
public:
    AdjustableArrowCap(float height, float width, bool bFilled = true)
        : m_dHeight(height), m_dWidth(width), m_bFilled(bFilled) {}

    float GetHeight() const { return m_dHeight; }
    float GetWidth() const { return m_dWidth; }
    bool IsFilled() const { return m_bFilled; }

private:
    float m_dHeight;
    float m_dWidth;
    bool m_bFilled;
};
