#include "model/LinkGeometryIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "model/CLinkUnit.h"

namespace {

// SelectLink measures in single precision, so along a long segment it hits
// points farther off than its slack of 3. Its half perimeter is off by a few
// single-precision steps of the length, which in the middle of a segment
// reaches about sqrt(length * step) = length / 2^11.5 away and near an end
// only a few steps. Segments are found within a margin four times that, which
// also covers rounding where the index itself measures in double.
double MarginOf(double dLength) { return 8.0 + dLength / 512; }

// Cells are squares of 2^level, at least twice the margin and a sixteenth of
// the segment, so each segment lands in a few dozen cells of its own level
// whatever its length, and a cell holds little of the area around it that is
// out of reach.
const int kMinLevel = 4;
const int kMaxLevels = 64;
const int kPiecesPerSegment = 16;

// Seen from this many times its length away, a segment's ends are so close in
// single precision that SelectLink may report a hit anywhere there.
const double kFarFactor = 65536;

int LevelOf(double dLength)
{
    double dCell = std::max(2 * MarginOf(dLength), dLength / kPiecesPerSegment);
    int nLevel = kMinLevel;
    while (std::ldexp(1.0, nLevel) < dCell) nLevel++;
    return nLevel;
}

int64_t CellOf(double v, int nLevel) { return static_cast<int64_t>(std::floor(std::ldexp(v, -nLevel))); }

// Coordinates with their margin stay within +-2^32, so the number of a cell of
// at least 2^4 fits 29 bits once offset, and the level the 6 bits above.
uint64_t CellKey(int nLevel, int64_t nCellX, int64_t nCellY)
{
    const int64_t kOffset = int64_t(1) << 28;
    return uint64_t(nLevel) << 58 | uint64_t(nCellX + kOffset) << 29 | uint64_t(nCellY + kOffset);
}

}  // namespace

size_t LinkGeometryIndex::SegmentCopies::Hash::operator()(const Key& key) const
{
    return CellHash()(key.first * 0x9e3779b97f4a7c15ULL ^ key.second);
}

// Two links are kept per segment, as one of them may be the link excluded
// from a lookup.
bool LinkGeometryIndex::SegmentCopies::Needed(const std::vector<Point>& vPoints, uint32_t nLink, uint32_t nSegment)
{
    auto packed = [](const Point& pt) { return uint64_t(uint32_t(pt.x)) << 32 | uint32_t(pt.y); };
    Links& links = m_mLinks.try_emplace(Key{packed(vPoints[nSegment]), packed(vPoints[nSegment + 1])},
                                        Links{nLink, kNoLink})
                       .first->second;
    if (links.first == nLink || links.second == nLink) return true;
    if (links.second != kNoLink) return false;
    links.second = nLink;
    return true;
}

size_t LinkGeometryIndex::CellHash::operator()(uint64_t nKey) const
{
    nKey ^= nKey >> 30;
    nKey *= 0xbf58476d1ce4e5b9ULL;
    nKey ^= nKey >> 27;
    nKey *= 0x94d049bb133111ebULL;
    return static_cast<size_t>(nKey ^ (nKey >> 31));
}

LinkGeometryIndex::LinkGeometryIndex(const std::vector<CLinkUnit*>& vLinks) : m_vLinks(vLinks)
{
    std::vector<std::pair<uint64_t, Entry>> vCells;
    SegmentCopies copies;
    m_vFirstReach.reserve(vLinks.size());
    for (uint32_t nLink = 0; nLink < vLinks.size(); nLink++) {
        m_vFirstReach.push_back(static_cast<uint32_t>(m_vReaches.size()));
        for (uint32_t nSegment = 0; nSegment + 1 < vLinks[nLink]->m_vPoint.size(); nSegment++)
            AddSegment(nLink, nSegment, copies.Needed(vLinks[nLink]->m_vPoint, nLink, nSegment), vCells);
    }
    auto key = [](const std::pair<uint64_t, Entry>& c) {
        return std::make_tuple(c.first, c.second.nLink, c.second.nSegment);
    };
    std::sort(vCells.begin(), vCells.end(), [&key](const auto& a, const auto& b) { return key(a) < key(b); });
    vCells.erase(std::unique(vCells.begin(), vCells.end(), [&key](const auto& a, const auto& b) { return key(a) == key(b); }),
                 vCells.end());
    m_vEntries.reserve(vCells.size());
    for (size_t i = 0; i < vCells.size(); i++) {
        if (i == 0 || vCells[i].first != vCells[i - 1].first) m_mCells[vCells[i].first].first = static_cast<uint32_t>(i);
        m_mCells[vCells[i].first].second = static_cast<uint32_t>(i + 1);
        m_vEntries.push_back(vCells[i].second);
    }
    std::sort(m_vLevels.begin(), m_vLevels.end());
    m_vLevels.erase(std::unique(m_vLevels.begin(), m_vLevels.end()), m_vLevels.end());
}

// The segment goes in pieces into every cell its margin reaches, unless it
// runs exactly where it does in two earlier links: a point it hits, it hits
// there too, so its link can never be the first one found.
void LinkGeometryIndex::AddSegment(uint32_t nLink, uint32_t nSegment, bool bNeeded,
                                   std::vector<std::pair<uint64_t, Entry>>& vCells)
{
    const Point& p = m_vLinks[nLink]->m_vPoint[nSegment];
    const Point& q = m_vLinks[nLink]->m_vPoint[nSegment + 1];
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    const double dLength = std::hypot(dx, dy);
    const double dMargin = MarginOf(dLength);
    m_vReaches.push_back(Reach{double(p.x), double(p.y), dx, dy, dx * dx + dy * dy, dMargin * dMargin});
    if (!bNeeded) return;
    if (dLength > 0) m_dShortest = std::min(m_dShortest, dLength);
    m_dMinX = std::min({m_dMinX, double(p.x), double(q.x)});
    m_dMaxX = std::max({m_dMaxX, double(p.x), double(q.x)});
    m_dMinY = std::min({m_dMinY, double(p.y), double(q.y)});
    m_dMaxY = std::max({m_dMaxY, double(p.y), double(q.y)});
    const int nLevel = LevelOf(dLength);
    m_vLevels.push_back(nLevel);
    const double dCell = std::ldexp(1.0, nLevel);
    const int nPieces = std::max(1, static_cast<int>(std::ceil(dLength / dCell)));
    for (int i = 0; i < nPieces; i++) {
        double x0 = p.x + dx * i / nPieces, x1 = p.x + dx * (i + 1) / nPieces;
        double y0 = p.y + dy * i / nPieces, y1 = p.y + dy * (i + 1) / nPieces;
        int64_t nLastX = CellOf(std::max(x0, x1) + dMargin, nLevel);
        int64_t nLastY = CellOf(std::max(y0, y1) + dMargin, nLevel);
        for (int64_t nCellX = CellOf(std::min(x0, x1) - dMargin, nLevel); nCellX <= nLastX; nCellX++)
            for (int64_t nCellY = CellOf(std::min(y0, y1) - dMargin, nLevel); nCellY <= nLastY; nCellY++)
                vCells.push_back({CellKey(nLevel, nCellX, nCellY), Entry{nLink, nSegment}});
    }
}

const LinkGeometryIndex::Range* LinkGeometryIndex::CellAt(int nLevel, int x, int y) const
{
    auto it = m_mCells.find(CellKey(nLevel, CellOf(x, nLevel), CellOf(y, nLevel)));
    return it != m_mCells.end() ? &it->second : nullptr;
}

LinkGeometryIndex::Hit LinkGeometryIndex::Find(int x, int y, int32_t nExclude) const
{
    if (FarHitPossible(x, y)) return FindByTestingAll(x, y, nExclude);
    std::array<const Range*, kMaxLevels> aCells;
    size_t nCells = 0;
    for (int nLevel : m_vLevels)
        if (const Range* pCell = CellAt(nLevel, x, y)) aCells[nCells++] = pCell;
    const int32_t nNone = static_cast<int32_t>(m_vLinks.size());
    int32_t nFirst = nNone;
    for (size_t i = 0; i < nCells; i++) nFirst = FirstLinkHit(*aCells[i], x, y, nExclude, nFirst);
    Hit hit;
    if (nFirst == nNone) return hit;
    hit.nLink = nFirst;
    int32_t nLastSegment = -1;
    for (size_t i = 0; i < nCells; i++) LastSegmentHit(*aCells[i], x, y, nLastSegment, hit);
    return hit;
}

// The first link of the cell before nBefore with a segment hit, else nBefore.
int32_t LinkGeometryIndex::FirstLinkHit(const Range& cell, int x, int y, int32_t nExclude, int32_t nBefore) const
{
    for (uint32_t i = cell.first; i < cell.second; i++) {
        const Entry& e = m_vEntries[i];
        if (int32_t(e.nLink) >= nBefore) break;
        if (int32_t(e.nLink) == nExclude) continue;
        if (HitIfWithinReach(e, x, y) != CLinkUnit::kSegmentMissed) return int32_t(e.nLink);
    }
    return nBefore;
}

// SelectLink keeps what the last segment it hits says, so the cell's segments
// of the link are tried from the last one down to those already beaten.
void LinkGeometryIndex::LastSegmentHit(const Range& cell, int x, int y, int32_t& nLastSegment, Hit& hit) const
{
    auto itBegin = m_vEntries.begin() + cell.first, itEnd = m_vEntries.begin() + cell.second;
    auto itAfter = std::upper_bound(itBegin, itEnd, uint32_t(hit.nLink),
                                    [](uint32_t nLink, const Entry& e) { return nLink < e.nLink; });
    for (auto it = itAfter; it != itBegin;) {
        --it;
        if (it->nLink != uint32_t(hit.nLink) || int32_t(it->nSegment) <= nLastSegment) return;
        int32_t nCurrPoint = HitIfWithinReach(*it, x, y);
        if (nCurrPoint == CLinkUnit::kSegmentMissed) continue;
        nLastSegment = int32_t(it->nSegment);
        hit.nCurrPoint = nCurrPoint;
        return;
    }
}

// The margin is in reach of the float test only through its rounding, which
// the margin outgrows many times over; the few ulps of measuring in double do
// not matter against it.
bool LinkGeometryIndex::WithinReach(const Entry& e, int x, int y) const
{
    const Reach& r = m_vReaches[m_vFirstReach[e.nLink] + e.nSegment];
    const double ex = x - r.dPx, ey = y - r.dPy;
    const double dAlong = ex * r.dDx + ey * r.dDy;
    if (dAlong <= 0) return ex * ex + ey * ey <= r.dMarginSquare;
    if (dAlong >= r.dLengthSquare) {
        const double fx = ex - r.dDx, fy = ey - r.dDy;
        return fx * fx + fy * fy <= r.dMarginSquare;
    }
    const double dCross = ex * r.dDy - ey * r.dDx;
    return dCross * dCross <= r.dMarginSquare * r.dLengthSquare;
}

// What the float test says, after a cheaper one in double has ruled out the
// segments it cannot hit.
int32_t LinkGeometryIndex::HitIfWithinReach(const Entry& e, int x, int y) const
{
    if (!WithinReach(e, x, y)) return CLinkUnit::kSegmentMissed;
    return m_vLinks[e.nLink]->HitSegment(e.nSegment, x, y);
}

bool LinkGeometryIndex::FarHitPossible(int x, int y) const
{
    if (m_vEntries.empty()) return false;
    double dx = std::max(std::abs(x - m_dMinX), std::abs(x - m_dMaxX));
    double dy = std::max(std::abs(y - m_dMinY), std::abs(y - m_dMaxY));
    return std::hypot(dx, dy) >= kFarFactor * m_dShortest;
}

// Every link in order, as GetLink tests them, without touching them.
LinkGeometryIndex::Hit LinkGeometryIndex::FindByTestingAll(int x, int y, int32_t nExclude) const
{
    Hit hit;
    for (size_t n = 0; n < m_vLinks.size() && hit.nLink == kNone; n++) {
        if (int32_t(n) == nExclude) continue;
        for (size_t i = 0; i + 1 < m_vLinks[n]->m_vPoint.size(); i++) {
            int32_t nCurrPoint = m_vLinks[n]->HitSegment(i, x, y);
            if (nCurrPoint == CLinkUnit::kSegmentMissed) continue;
            hit.nLink = int32_t(n);
            hit.nCurrPoint = nCurrPoint;
        }
    }
    return hit;
}
