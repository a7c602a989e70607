#include "model/LinkShape.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

Point Offset(const Point& from, const Point& to) { return Point{to.x - from.x, to.y - from.y}; }

bool IsNone(const Point& offset) { return offset.x == 0 && offset.y == 0; }

// A segment of no length counts as level: ports sit on the left and right.
bool IsLevel(const Point& a, const Point& b) { return a.y == b.y; }

int32_t GridMiddle(int32_t a, int32_t b) { return SnapToGrid(static_cast<int32_t>((int64_t(a) + b) / 2)); }

// The coordinate along a level or upright segment, and the one across it.
int32_t Along(const Point& pt, bool bLevel) { return bLevel ? pt.x : pt.y; }
int32_t Across(const Point& pt, bool bLevel) { return bLevel ? pt.y : pt.x; }
Point PointAt(int32_t nAlong, int32_t nAcross, bool bLevel)
{
    return bLevel ? Point{nAlong, nAcross} : Point{nAcross, nAlong};
}

}  // namespace

LinkShape LinkShape::Reshaped(const std::vector<Point>& vOriginal, Point ptStart, Point ptEnd)
{
    LinkShape shape;
    shape.m_vPoints = vOriginal;
    for (size_t i = 0; i < vOriginal.size(); i++) shape.m_vOrigin.push_back(static_cast<int>(i));
    if (vOriginal.size() < 2) {
        if (!vOriginal.empty()) shape.m_vPoints.front() = ptStart;
        return shape;
    }
    const Point dStart = Offset(vOriginal.front(), ptStart);
    const Point dEnd = Offset(vOriginal.back(), ptEnd);
    if (dStart == dEnd) {
        for (Point& pt : shape.m_vPoints) pt = Point{pt.x + dStart.x, pt.y + dStart.y};
        return shape;
    }
    if (vOriginal.size() == 2) {
        shape.MakeStraight(vOriginal, ptStart, ptEnd);
        return shape;
    }
    if (!IsNone(dStart)) shape.MoveFirst(ptStart);
    if (!IsNone(dEnd)) {
        shape.Reverse();
        shape.MoveFirst(ptEnd);
        shape.Reverse();
    }
    return shape;
}

// A straight link stays straight while its ends stay in line, else it turns
// twice halfway.
void LinkShape::MakeStraight(const std::vector<Point>& vOriginal, Point ptStart, Point ptEnd)
{
    const bool bLevel = IsLevel(vOriginal[0], vOriginal[1]);
    m_vPoints = {ptStart, ptEnd};
    if (Across(ptStart, bLevel) == Across(ptEnd, bLevel)) return;
    const int32_t nMiddle = GridMiddle(Along(ptStart, bLevel), Along(ptEnd, bLevel));
    m_vPoints = {ptStart, PointAt(nMiddle, Across(ptStart, bLevel), bLevel),
                 PointAt(nMiddle, Across(ptEnd, bLevel), bLevel), ptEnd};
    m_vOrigin = {0, kInserted, kInserted, 1};
}

// Moves the first of at least three points; the bend after it follows across
// the first segment's direction. When the segment after the bend runs the
// same way as the first, moving the bend would tilt it, so a new bend goes
// in instead.
void LinkShape::MoveFirst(Point ptTo)
{
    const Point& ptBend = m_vPoints[1];
    const Point& ptNext = m_vPoints[2];
    const bool bLevel = IsLevel(m_vPoints[0], ptBend);
    const Point ptMoved = PointAt(Along(ptBend, bLevel), Across(ptTo, bLevel), bLevel);
    const bool bNextTurns = Along(ptBend, bLevel) == Along(ptNext, bLevel);
    m_vPoints[0] = ptTo;
    if (ptMoved == ptBend) return;
    if (bNextTurns) {
        m_vPoints[1] = ptMoved;
        return;
    }
    m_vPoints.insert(m_vPoints.begin() + 1, ptMoved);
    m_vOrigin.insert(m_vOrigin.begin() + 1, kInserted);
}

void LinkShape::Reverse()
{
    std::reverse(m_vPoints.begin(), m_vPoints.end());
    std::reverse(m_vOrigin.begin(), m_vOrigin.end());
}

size_t LinkShape::IndexOf(size_t nOriginal) const
{
    auto it = std::find(m_vOrigin.begin(), m_vOrigin.end(), static_cast<int>(nOriginal));
    return static_cast<size_t>(it - m_vOrigin.begin());
}

// The original segment may now run over several new ones: the point goes to
// the first of those running its way that spans it, else to the nearest.
Point LinkShape::Carry(const std::vector<Point>& vOriginal, size_t nSegment, Point pt) const
{
    const bool bLevel = IsLevel(vOriginal[nSegment], vOriginal[nSegment + 1]);
    const bool bSame = std::equal(vOriginal.begin(), vOriginal.end(), m_vPoints.begin(), m_vPoints.end(),
                                  [](const Point& a, const Point& b) { return a == b; });
    if (bSame) return pt;
    const size_t nFrom = IndexOf(nSegment), nTo = IndexOf(nSegment + 1);
    const int32_t nAlong = Along(pt, bLevel);
    size_t nBest = nTo;
    int64_t nBestMiss = std::numeric_limits<int64_t>::max();
    for (size_t i = nFrom; i < nTo && nBestMiss > 0; i++) {
        const Point& a = m_vPoints[i];
        const Point& b = m_vPoints[i + 1];
        if (Across(a, bLevel) != Across(b, bLevel)) continue;
        const int32_t nClamped = std::clamp(nAlong, std::min(Along(a, bLevel), Along(b, bLevel)),
                                            std::max(Along(a, bLevel), Along(b, bLevel)));
        const int64_t nMiss = std::llabs(int64_t(nClamped) - nAlong);
        if (nMiss >= nBestMiss) continue;
        nBestMiss = nMiss;
        nBest = i;
    }
    if (nBest == nTo) return m_vPoints[nFrom];
    return OnPiece(nBest, nAlong, bLevel);
}

// On the link's own end, a point would be taken for a branch ending on the
// port there: it stays a grid step inside, where there is room.
Point LinkShape::OnPiece(size_t i, int32_t nAlong, bool bLevel) const
{
    const Point& a = m_vPoints[i];
    const Point& b = m_vPoints[i + 1];
    const bool bAFirst = Along(a, bLevel) <= Along(b, bLevel);
    int64_t nLow = Along(bAFirst ? a : b, bLevel), nHigh = Along(bAFirst ? b : a, bLevel);
    const bool bLowIsEnd = bAFirst ? i == 0 : i + 2 == m_vPoints.size();
    const bool bHighIsEnd = bAFirst ? i + 2 == m_vPoints.size() : i == 0;
    const int64_t nInset = std::min<int64_t>(kGridStep, (nHigh - nLow) / 2);
    if (bLowIsEnd) nLow += nInset;
    if (bHighIsEnd) nHigh -= nInset;
    const int64_t nOn = std::clamp<int64_t>(nAlong, nLow, nHigh);
    return PointAt(static_cast<int32_t>(nOn), Across(a, bLevel), bLevel);
}
