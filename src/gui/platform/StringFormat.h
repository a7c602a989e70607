#pragma once

#include "platform/DrawingTypes.h"

// Where text sits in its layout rectangle: horizontally (alignment) and
// vertically (line alignment). Both start near, i.e. top left.
class StringFormat {
public:
    void SetAlignment(StringAlignment align) { m_nAlign = align; }
    void SetLineAlignment(StringAlignment align) { m_nLineAlign = align; }
    StringAlignment GetAlignment() const { return m_nAlign; }
    StringAlignment GetLineAlignment() const { return m_nLineAlign; }

private:
    StringAlignment m_nAlign = StringAlignmentNear;
    StringAlignment m_nLineAlign = StringAlignmentNear;
};
