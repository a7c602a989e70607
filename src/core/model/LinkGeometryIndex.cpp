#include "model/LinkGeometryIndex.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <tuple>

#include "model/CLinkUnit.h"

namespace {

// Single-precision rounding: a result is within this share of its size.
const double kFloatUnit = 0x1p-24;

// How far off HitSegment's half perimeter minus length may come out. It
// measures l, a and b (from the query to each end) as floats, each within 3
// units of rounding of its size, and adds them with two more roundings: with
// a + b close to l that stays under 5ul.
double RoundingOf(double dLength) { return kFloatUnit * (5.02 * dLength + 64); }

// Segments shorter than this have about the same reach all along, and their
// cells hold them well.
const double kShortestAxisSegment = 65536;

// Cells are squares of 2^level, at least twice the widest reach and a
// sixteenth of the segment, so each segment lands in a few dozen cells of its
// own level whatever its length, and a cell holds little of the area around it
// that is out of reach. Smaller cells would only hold a short link in more of
// them.
const int kMinLevel = 5;
const int kMaxLevels = 64;
const int kPiecesPerSegment = 16;

// Seen from this many times its length away, a segment's ends are so close in
// single precision that SelectLink may report a hit anywhere there.
const double kFarFactor = 65536;

double WidestReachOf(double dLength) { return LinkGeometryIndex::ReachAt(dLength, dLength / 2); }

int LevelOf(double dLength)
{
    double dCell = std::max(2 * WidestReachOf(dLength), dLength / kPiecesPerSegment);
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

// Level and upright segments come in steps of length, 2^step at most, and
// each end in pieces from the first piece's end on, four times as far each.
int LengthStepOf(double dLength)
{
    int nStep = 0;
    while (std::ldexp(1.0, nStep) < dLength) nStep++;
    return nStep;
}

// Where the reach starts to grow away from the end by more than a few units.
double FirstPieceEnd(double dLongest)
{
    const double dRounding = RoundingOf(dLongest);
    return std::max(dRounding / 4, 64 / dRounding);
}

double PieceStart(double dFirst, int nPiece) { return nPiece == 1 ? 0 : std::ldexp(dFirst, 2 * (nPiece - 2)); }
double PieceEnd(double dFirst, int nPiece) { return std::ldexp(dFirst, 2 * (nPiece - 1)); }

int64_t StretchOf(double dAlong, double dStretch) { return static_cast<int64_t>(std::floor(dAlong / dStretch)); }

// Stretches are at least a unit long, so their number fits 34 bits and the
// class the bits above.
uint64_t AxisKey(bool bUpright, int nStep, int nPiece, int64_t nStretch)
{
    const int64_t kOffset = int64_t(1) << 40;
    return uint64_t(bUpright) << 63 | uint64_t(nStep) << 55 | uint64_t(nPiece) << 49 | uint64_t(nStretch + kOffset);
}

int32_t ClampToInt(double d) { return static_cast<int32_t>(std::clamp<double>(d, INT32_MIN, INT32_MAX)); }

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

// HitSegment's half perimeter s minus l is (a + b - l) / 2 give or take the
// rounding r = RoundingOf(l), and a hit needs it near zero or below. For a
// point h off the line, m from an end along it:
// - near that end a - m = h^2 / (a + m) <= 2r, so h <= r + sqrt(r^2 + 4rm);
// - in the middle the height it computes is at least sqrt(h^2 - 4rm(l - m) / l),
//   under the slack of 3 only for h^2 < 9 + 4rm.
// Six units cover the slack and the rounding of the other factors. Beyond an
// end, HitSegment's first two tests are off by 17ul^2 at most against a
// difference of 2l times the overshoot, so past 8.5ul they reliably leave it
// to the end test a < 3.
double LinkGeometryIndex::ReachAt(double dLength, double dFromEnd)
{
    const double dRounding = RoundingOf(dLength);
    return 6 + dRounding + std::sqrt(dRounding * dRounding + 4 * dRounding * std::max(0.0, dFromEnd));
}

double LinkGeometryIndex::OvershootOf(double dLength) { return 3.01 + 8.6 * kFloatUnit * dLength; }

LinkGeometryIndex::LinkGeometryIndex(const std::vector<CLinkUnit*>& vLinks) : m_vLinks(vLinks)
{
    std::vector<std::pair<uint64_t, Entry>> vCells;
    std::vector<std::pair<uint64_t, AxisPiece>> vPieces;
    SegmentCopies copies;
    m_vFirstReach.reserve(vLinks.size());
    for (uint32_t nLink = 0; nLink < vLinks.size(); nLink++) {
        m_vFirstReach.push_back(static_cast<uint32_t>(m_vReaches.size()));
        for (uint32_t nSegment = 0; nSegment + 1 < vLinks[nLink]->m_vPoint.size(); nSegment++)
            AddSegment(nLink, nSegment, copies.Needed(vLinks[nLink]->m_vPoint, nLink, nSegment), vCells, vPieces);
    }
    IndexCells(vCells);
    IndexAxisPieces(vPieces);
}

void LinkGeometryIndex::IndexCells(std::vector<std::pair<uint64_t, Entry>>& vCells)
{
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

void LinkGeometryIndex::IndexAxisPieces(std::vector<std::pair<uint64_t, AxisPiece>>& vPieces)
{
    std::sort(vPieces.begin(), vPieces.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a.first, a.second.nFixed) < std::make_pair(b.first, b.second.nFixed);
    });
    m_vAxisPieces.reserve(vPieces.size());
    for (size_t i = 0; i < vPieces.size(); i++) {
        Range& stretch = m_mAxisStretches[vPieces[i].first];
        if (i == 0 || vPieces[i].first != vPieces[i - 1].first) stretch.first = static_cast<uint32_t>(i);
        stretch.second = static_cast<uint32_t>(i + 1);
        m_vAxisPieces.push_back(vPieces[i].second);
    }
    auto key = [](const AxisClass& c) { return std::make_tuple(c.bUpright, c.nLengthStep, c.nPiece); };
    std::sort(m_vAxisClasses.begin(), m_vAxisClasses.end(), [&key](const auto& a, const auto& b) { return key(a) < key(b); });
    m_vAxisClasses.erase(std::unique(m_vAxisClasses.begin(), m_vAxisClasses.end(),
                                     [&key](const auto& a, const auto& b) { return key(a) == key(b); }),
                         m_vAxisClasses.end());
}

// A segment that runs exactly where it does in two earlier links is not
// indexed: a point it hits, it hits there too, so its link can never be the
// first one found.
void LinkGeometryIndex::AddSegment(uint32_t nLink, uint32_t nSegment, bool bNeeded,
                                   std::vector<std::pair<uint64_t, Entry>>& vCells,
                                   std::vector<std::pair<uint64_t, AxisPiece>>& vPieces)
{
    const Point& p = m_vLinks[nLink]->m_vPoint[nSegment];
    const Point& q = m_vLinks[nLink]->m_vPoint[nSegment + 1];
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    const double dLength = std::hypot(dx, dy);
    const double dWidest = WidestReachOf(dLength) * dLength;
    m_vReaches.push_back(Reach{double(p.x), double(p.y), dx, dy, dLength, OvershootOf(dLength), dWidest * dWidest});
    if (!bNeeded) return;
    if (dLength > 0) m_dShortest = std::min(m_dShortest, dLength);
    m_dMinX = std::min({m_dMinX, double(p.x), double(q.x)});
    m_dMaxX = std::max({m_dMaxX, double(p.x), double(q.x)});
    m_dMinY = std::min({m_dMinY, double(p.y), double(q.y)});
    m_dMaxY = std::max({m_dMaxY, double(p.y), double(q.y)});
    const bool bAxis = (dx == 0) != (dy == 0);
    if (bAxis && dLength >= kShortestAxisSegment) AddAxisPieces(Entry{nLink, nSegment}, vPieces);
    else AddToCells(Entry{nLink, nSegment}, vCells);
}

// The segment goes in pieces into every cell its widest reach touches.
void LinkGeometryIndex::AddToCells(const Entry& entry, std::vector<std::pair<uint64_t, Entry>>& vCells)
{
    const Reach& r = m_vReaches.back();
    const double dMargin = WidestReachOf(r.dLength);
    const int nLevel = LevelOf(r.dLength);
    m_vLevels.push_back(nLevel);
    const double dCell = std::ldexp(1.0, nLevel);
    const int nPieces = std::max(1, static_cast<int>(std::ceil(r.dLength / dCell)));
    for (int i = 0; i < nPieces; i++) {
        double x0 = r.dPx + r.dDx * i / nPieces, x1 = r.dPx + r.dDx * (i + 1) / nPieces;
        double y0 = r.dPy + r.dDy * i / nPieces, y1 = r.dPy + r.dDy * (i + 1) / nPieces;
        int64_t nLastX = CellOf(std::max(x0, x1) + dMargin, nLevel);
        int64_t nLastY = CellOf(std::max(y0, y1) + dMargin, nLevel);
        for (int64_t nCellX = CellOf(std::min(x0, x1) - dMargin, nLevel); nCellX <= nLastX; nCellX++)
            for (int64_t nCellY = CellOf(std::min(y0, y1) - dMargin, nLevel); nCellY <= nLastY; nCellY++)
                vCells.push_back({CellKey(nLevel, nCellX, nCellY), entry});
    }
}

// The reach of every piece of a class, for the longest segment of its step
// at the far end of the piece; stretches short enough that a piece starting
// away from an end never shares one with that end.
LinkGeometryIndex::AxisClass LinkGeometryIndex::MakeAxisClass(bool bUpright, int nStep, int nPiece)
{
    const double dLongest = std::ldexp(1.0, nStep), dFirst = FirstPieceEnd(dLongest);
    const double dStretch = nPiece == 1 ? std::min(dFirst, dLongest / 2) : PieceStart(dFirst, nPiece);
    return AxisClass{bUpright, nStep, nPiece, dStretch, ReachAt(dLongest, PieceEnd(dFirst, nPiece))};
}

// Pieces run from each end inwards to the middle and outwards as far as a hit
// may lie beyond it; the first one spans the end.
void LinkGeometryIndex::AddAxisPieces(const Entry& entry, std::vector<std::pair<uint64_t, AxisPiece>>& vPieces)
{
    const Point& p = m_vLinks[entry.nLink]->m_vPoint[entry.nSegment];
    const Point& q = m_vLinks[entry.nLink]->m_vPoint[entry.nSegment + 1];
    const bool bUpright = p.x == q.x;
    const int32_t nFixed = bUpright ? p.x : p.y;
    const double dLow = bUpright ? std::min(p.y, q.y) : std::min(p.x, q.x);
    const double dHigh = bUpright ? std::max(p.y, q.y) : std::max(p.x, q.x);
    const double dHalf = (dHigh - dLow) / 2;
    const int nStep = LengthStepOf(dHigh - dLow);
    const double dFirst = FirstPieceEnd(std::ldexp(1.0, nStep)), dOvershoot = OvershootOf(std::ldexp(1.0, nStep));
    for (int nPiece = 1;; nPiece++) {
        const AxisClass c = MakeAxisClass(bUpright, nStep, nPiece);
        auto add = [&](double dFrom, double dTo) {
            AddAxisPiece(c, AxisPiece{nFixed, ClampToInt(std::floor(dFrom)), ClampToInt(std::ceil(dTo)), entry}, vPieces);
        };
        const double dStart = PieceStart(dFirst, nPiece), dEnd = PieceEnd(dFirst, nPiece);
        const double dIn = std::min(dEnd, dHalf), dOut = std::min(dEnd, dOvershoot);
        if (nPiece == 1) {
            add(dLow - dOut, dLow + dIn);
            add(dHigh - dIn, dHigh + dOut);
            continue;
        }
        if (dStart >= dHalf && dStart >= dOvershoot) break;
        if (dStart < dHalf) {
            add(dLow + dStart, dLow + dIn);
            add(dHigh - dIn, dHigh - dStart);
        }
        if (dStart < dOvershoot) {
            add(dLow - dOut, dLow - dStart);
            add(dHigh + dStart, dHigh + dOut);
        }
    }
}

void LinkGeometryIndex::AddAxisPiece(const AxisClass& c, const AxisPiece& piece,
                                     std::vector<std::pair<uint64_t, AxisPiece>>& vPieces)
{
    m_vAxisClasses.push_back(c);
    const int64_t nLast = StretchOf(piece.nTo, c.dStretch);
    for (int64_t nStretch = StretchOf(piece.nFrom, c.dStretch); nStretch <= nLast; nStretch++)
        vPieces.push_back({AxisKey(c.bUpright, c.nLengthStep, c.nPiece, nStretch), piece});
}

// The entries of level and upright segments whose piece at the point's
// position along them reaches it.
template <typename Visit>
void LinkGeometryIndex::ForEachAxisCandidate(int x, int y, Visit visit) const
{
    for (const AxisClass& c : m_vAxisClasses) {
        const int32_t nAlong = c.bUpright ? y : x, nFixed = c.bUpright ? x : y;
        auto it = m_mAxisStretches.find(AxisKey(c.bUpright, c.nLengthStep, c.nPiece, StretchOf(nAlong, c.dStretch)));
        if (it == m_mAxisStretches.end()) continue;
        const AxisPiece* pEnd = m_vAxisPieces.data() + it->second.second;
        const AxisPiece* pPiece = std::lower_bound(m_vAxisPieces.data() + it->second.first, pEnd, nFixed - c.dHalfWidth,
                                                   [](const AxisPiece& piece, double d) { return piece.nFixed < d; });
        for (; pPiece != pEnd && pPiece->nFixed <= nFixed + c.dHalfWidth; ++pPiece)
            if (pPiece->nFrom <= nAlong && nAlong <= pPiece->nTo) visit(pPiece->entry);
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
    nFirst = FirstAxisLinkHit(x, y, nExclude, nFirst);
    Hit hit;
    if (nFirst == nNone) return hit;
    hit.nLink = nFirst;
    int32_t nLastSegment = -1;
    for (size_t i = 0; i < nCells; i++) LastSegmentHit(*aCells[i], x, y, nLastSegment, hit);
    LastAxisSegmentHit(x, y, nLastSegment, hit);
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

// Level and upright segments come in no order of links, so each one in
// reach is tried against the first link hit so far.
int32_t LinkGeometryIndex::FirstAxisLinkHit(int x, int y, int32_t nExclude, int32_t nBefore) const
{
    ForEachAxisCandidate(x, y, [&](const Entry& e) {
        if (int32_t(e.nLink) >= nBefore || int32_t(e.nLink) == nExclude) return;
        if (HitIfWithinReach(e, x, y) != CLinkUnit::kSegmentMissed) nBefore = int32_t(e.nLink);
    });
    return nBefore;
}

void LinkGeometryIndex::LastAxisSegmentHit(int x, int y, int32_t& nLastSegment, Hit& hit) const
{
    ForEachAxisCandidate(x, y, [&](const Entry& e) {
        if (int32_t(e.nLink) != hit.nLink || int32_t(e.nSegment) <= nLastSegment) return;
        const int32_t nCurrPoint = HitIfWithinReach(e, x, y);
        if (nCurrPoint == CLinkUnit::kSegmentMissed) return;
        nLastSegment = int32_t(e.nSegment);
        hit.nCurrPoint = nCurrPoint;
    });
}

// Most segments are ruled out by their widest reach before the reach at the
// point is worked out. The few ulps of measuring in double are far inside the
// reach's six units.
bool LinkGeometryIndex::WithinReach(const Entry& e, int x, int y) const
{
    const Reach& r = m_vReaches[m_vFirstReach[e.nLink] + e.nSegment];
    const double ex = x - r.dPx, ey = y - r.dPy;
    const double dCross = ex * r.dDy - ey * r.dDx;
    if (dCross * dCross > r.dWidestSquare) return false;
    if (r.dLength == 0) return std::hypot(ex, ey) <= r.dOvershoot;
    const double dAlong = (ex * r.dDx + ey * r.dDy) / r.dLength;
    const double dAcross = std::abs(dCross) / r.dLength;
    const double dBeyond = std::max(-dAlong, dAlong - r.dLength);
    if (dBeyond > r.dOvershoot) return false;
    const double dFromEnd = dBeyond > 0 ? dBeyond : std::min(dAlong, r.dLength - dAlong);
    return dAcross <= ReachAt(r.dLength, dFromEnd);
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
