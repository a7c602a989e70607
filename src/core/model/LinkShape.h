#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Geometry.h"

// A link's points reshaped for ends that moved, keeping its segments level
// or upright, and which of the new points each original point became.
class LinkShape {
public:
    // The end segments keep their direction: where a moved end leaves the
    // next point out of line, the bend after it moves along, or a bend is
    // added where the segment after that bend would turn oblique; a straight
    // two-point link moved across its direction becomes a Z with its middle
    // on the grid. A link whose ends moved alike is translated whole.
    static LinkShape Reshaped(const std::vector<Point>& vOriginal, Point ptStart, Point ptEnd);

    // Where a point lying on segment nSegment of vOriginal, the points this
    // shape was made from, lies now: as far along the segment, clamped into
    // its new extent but off the link's ends, on the segment's new line.
    Point Carry(const std::vector<Point>& vOriginal, size_t nSegment, Point pt) const;

    const std::vector<Point>& Points() const { return m_vPoints; }

private:
    static constexpr int kInserted = -1;

    void MoveFirst(Point ptTo);
    void Reverse();
    void MakeStraight(const std::vector<Point>& vOriginal, Point ptStart, Point ptEnd);
    size_t IndexOf(size_t nOriginal) const;
    Point OnPiece(size_t i, int32_t nAlong, bool bLevel) const;

    std::vector<Point> m_vPoints;
    std::vector<int> m_vOrigin;  // per point, the original point it was, or kInserted
};
