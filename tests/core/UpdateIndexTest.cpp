// Update finds ports and links through indexes; these tests hold it to the
// plain search it replaces, on random documents built twice from one seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "model/BlockLayout.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/LinkGeometryIndex.h"

namespace {

// Update as it was: Update's own wiring, with every port and every link
// searched for each link end.
void UpdateBySearch(CModelDoc& doc)
{
    for (CBlockUnit* pBlock : doc.m_lBlockLst) LayOutBlock(*pBlock);
    const std::vector<CLinkUnit*> vLinks(doc.m_lLinkLst.begin(), doc.m_lLinkLst.end());
    doc.Wire([&doc](const Point& pt) { return doc.GetIOPort(pt.x, pt.y); },
             [&doc, &vLinks](const Point& pt, size_t nSelf) { return doc.GetLink(pt.x, pt.y, vLinks[nSelf]); });
}

// Builds a random document: blocks of every kind with extra ports (some never
// placed), links of 0..N points whose points fall on ports, on other links'
// vertices and segments, just beside them, or anywhere, at small or huge
// coordinates.
class RandomDocument {
public:
    RandomDocument(unsigned nSeed, CModelDoc& doc) : m_rng(nSeed), m_doc(doc)
    {
        m_nSpan = Pick(3) == 0 ? (1 << 30) : Pick(2) == 0 ? 400 : 5000;
        // Long links alone, far apart, are searched by the index rather than
        // one by one.
        m_bLongLinksOnly = m_nSpan == (1 << 30) && Pick(2) == 0;
        // Crowds put many links within the margin of every lookup.
        m_nCrowd = Pick(4) == 0 ? 1 + Pick(CROWD_KINDS - 1) : NOT_CROWDED;
        m_ptCentre = Pick(2) == 0 ? Point{0, 0} : Coordinates();
        const int nBlocks = m_bLongLinksOnly ? 0 : Pick(12);
        for (int i = 0; i < nBlocks; i++) AddBlock();
        for (CBlockUnit* pBlock : m_doc.m_lBlockLst) pBlock->InitBlock();
        const int nLinks = 1 + Pick(25);
        for (int i = 0; i < nLinks; i++) AddLink();
        for (CLinkUnit* pLink : m_doc.m_lLinkLst) pLink->m_nCurrPoint = Pick(4);
    }

    // A point near or on the drawing, the way link points are placed.
    Point AnyPoint()
    {
        if (m_nCrowd != NOT_CROWDED && Pick(4) == 0) return Beside(m_ptCentre, 4);
        if (m_bLongLinksOnly) return Pick(2) == 0 ? Coordinates() : BesideSegment();
        switch (Pick(6)) {
        case 0: return Coordinates();
        case 1: return NearPort();
        case 2: return OnVertex();
        default: return BesideSegment();
        }
    }

private:
    enum Crowd { NOT_CROWDED, THROUGH_ONE_POINT, PARALLEL, ENDING_IN_ONE_POINT, ON_SHARED_LINES, CROWD_KINDS };

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    int Coordinate() { return std::uniform_int_distribution<int>(-m_nSpan, m_nSpan)(m_rng); }
    Point Coordinates() { return Point{Coordinate(), Coordinate()}; }

    void AddBlock()
    {
        const unsigned kTypes[] = {BLOCK_FUNCTION, BLOCK_SUBSYSTEM, BLOCK_TEXT, BLOCK_INPUT, BLOCK_OUTPUT};
        unsigned nType = kTypes[Pick(5)];
        CBlockUnit* pBlock = new CBlockUnit(nType, 0, 0);
        Point pt = Pick(3) == 0 ? Point{Pick(40) - 20, Pick(40) - 20} : Coordinates();
        pBlock->m_rcBlock = Rect{pt.x, pt.y, 10 + 10 * Pick(6), 30 + 10 * Pick(6)};
        const int nInputs = nType == BLOCK_TEXT ? 0 : Pick(4), nOutputs = nType == BLOCK_TEXT ? 0 : Pick(4);
        if (nType == BLOCK_SUBSYSTEM) {
            // Its ports are the hidden sides of the port blocks inside.
            pBlock->m_pSubDoc = new CModelDoc(pBlock);
            for (int i = 0; i < nInputs; i++) pBlock->m_pSubDoc->AddBlock(BLOCK_INPUT, 0, 0);
            for (int i = 0; i < nOutputs; i++) pBlock->m_pSubDoc->AddBlock(BLOCK_OUTPUT, 0, 0);
        } else {
            for (int i = 0; i < nInputs; i++) pBlock->AddInput(new CVariable("in"));
            for (int i = 0; i < nOutputs; i++) pBlock->AddOutput(new CVariable("out"));
        }
        m_doc.AddBlock(pBlock);
    }

    void AddLink()
    {
        CLinkUnit* pLink = new CLinkUnit();
        if (m_nCrowd != NOT_CROWDED && Pick(8) != 0) {
            pLink->m_vPoint = CrowdedLinkPoints();
        } else if (Pick(8) == 0 && !m_doc.m_lLinkLst.empty()) {
            pLink->m_vPoint = m_doc.m_lLinkLst.back()->m_vPoint;  // a duplicate
        } else {
            const int nPoints = Pick(10) == 0 ? 0 : 1 + Pick(5);
            for (int i = 0; i < nPoints; i++) {
                Point pt = m_bLongLinksOnly ? LongLinkPoint(pLink->m_vPoint) : AnyPoint();
                pLink->AddPoint(pt.x, pt.y);
            }
        }
        m_doc.m_lLinkLst.push_back(pLink);
    }

    std::vector<Point> CrowdedLinkPoints()
    {
        const int64_t nRadius = m_nSpan;
        const int64_t cx = m_ptCentre.x, cy = m_ptCentre.y;
        switch (m_nCrowd) {
        case THROUGH_ONE_POINT: {
            const double dAngle = std::uniform_real_distribution<double>(0, 6.283185307179586)(m_rng);
            const int64_t dx = std::llround(nRadius * std::cos(dAngle)), dy = std::llround(nRadius * std::sin(dAngle));
            return {ClampPoint(cx + dx, cy + dy), ClampPoint(cx - dx, cy - dy)};
        }
        case PARALLEL: {
            // Level, upright or diagonal, each one unit beside the one before.
            const int nDirection = Pick(3);
            const int64_t ux = nDirection == 1 ? 0 : 1, uy = nDirection == 0 ? 0 : 1;
            const int64_t nOffset = static_cast<int64_t>(m_doc.m_lLinkLst.size());
            const int64_t ox = nDirection == 0 ? 0 : nOffset, oy = nDirection == 0 ? nOffset : 0;
            return {ClampPoint(cx - ux * nRadius + ox, cy - uy * nRadius + oy),
                    ClampPoint(cx + ux * nRadius + ox, cy + uy * nRadius + oy)};
        }
        case ON_SHARED_LINES: return SharedLinePoints();
        default: {
            std::vector<Point> vPoints{Coordinates()};
            if (Pick(3) == 0) vPoints.push_back(Coordinates());
            vPoints.push_back(m_ptCentre);
            return vPoints;
        }
        }
    }

    // Along one of three lines through the centre, level, upright or
    // diagonal: spans on a coarse grid so they overlap, touch end to end or
    // repeat, sometimes reversed, bent back on themselves or a few units off
    // the line.
    std::vector<Point> SharedLinePoints()
    {
        const int nDirection = Pick(3);
        const int64_t ux = nDirection == 1 ? 0 : 1, uy = nDirection == 0 ? 0 : 1;
        const int64_t nStep = std::max(1, m_nSpan / 4);
        const int64_t nBeside = Pick(3) == 0 ? Pick(9) - 4 : 0;
        auto along = [&](int64_t t) {
            return ClampPoint(m_ptCentre.x + ux * t - uy * nBeside, m_ptCentre.y + uy * t + ux * nBeside);
        };
        const int64_t t0 = (Pick(7) - 3) * nStep, t1 = t0 + (1 + Pick(3)) * nStep;
        std::vector<Point> vPoints{along(t0), along(t1)};
        if (Pick(4) == 0) vPoints.push_back(along((t0 + t1) / 2));
        if (Pick(2) == 0) std::reverse(vPoints.begin(), vPoints.end());
        return vPoints;
    }

    Point Beside(const Point& pt, int nReach)
    {
        return ClampPoint(pt.x + int64_t(Pick(2 * nReach + 1)) - nReach, pt.y + int64_t(Pick(2 * nReach + 1)) - nReach);
    }

    // Often level with the point before, on a line near a multiple of 2^29,
    // where large cells of the index meet.
    Point LongLinkPoint(const std::vector<Point>& vBefore)
    {
        auto nearBorder = [this]() { return (Pick(5) - 2) * (1 << 29) + Pick(17) - 8; };
        Point pt = Coordinates();
        if (Pick(2) == 0) pt.y = vBefore.empty() ? nearBorder() : vBefore.back().y;
        else if (Pick(2) == 0) pt.x = vBefore.empty() ? nearBorder() : vBefore.back().x;
        return pt;
    }

    Point NearPort()
    {
        std::vector<CVariable*> vPorts;
        for (CBlockUnit* pBlock : m_doc.m_lBlockLst) {
            vPorts.insert(vPorts.end(), pBlock->m_vInput.begin(), pBlock->m_vInput.end());
            vPorts.insert(vPorts.end(), pBlock->m_vOutput.begin(), pBlock->m_vOutput.end());
        }
        if (vPorts.empty()) return Coordinates();
        const CVariable* pPort = vPorts[Pick(static_cast<int>(vPorts.size()))];
        return Point{pPort->m_nPortX + Pick(13) - 6, pPort->m_nPortY + Pick(13) - 6};
    }

    const std::vector<Point>* SomeLinkPoints()
    {
        if (m_doc.m_lLinkLst.empty()) return nullptr;
        auto it = m_doc.m_lLinkLst.begin();
        std::advance(it, Pick(static_cast<int>(m_doc.m_lLinkLst.size())));
        return (*it)->m_vPoint.empty() ? nullptr : &(*it)->m_vPoint;
    }

    Point OnVertex()
    {
        const std::vector<Point>* pPoints = SomeLinkPoints();
        if (pPoints == nullptr) return Coordinates();
        return Beside((*pPoints)[Pick(static_cast<int>(pPoints->size()))], 4);
    }

    // On a segment, or off it along its normal by a few units or by a share of
    // its length, where single precision blurs the slack.
    Point BesideSegment()
    {
        const std::vector<Point>* pPoints = SomeLinkPoints();
        if (pPoints == nullptr || pPoints->size() < 2) return OnVertex();
        size_t i = Pick(static_cast<int>(pPoints->size()) - 1);
        const Point& p = (*pPoints)[i];
        const Point& q = (*pPoints)[i + 1];
        double dx = double(q.x) - p.x, dy = double(q.y) - p.y, dLength = std::hypot(dx, dy);
        double t = std::uniform_real_distribution<double>(-0.01, 1.01)(m_rng);
        const double kOffsets[] = {0, 2.9, 3.0, 3.1, 4, 8};
        double dOffset = Pick(2) == 0 ? kOffsets[Pick(6)] : dLength * std::ldexp(1.0, -8 - Pick(8));
        if (Pick(2) == 0) dOffset = -dOffset;
        double nx = dLength > 0 ? -dy / dLength : 0, ny = dLength > 0 ? dx / dLength : 0;
        return Point{Clamp(std::llround(p.x + t * dx + dOffset * nx)), Clamp(std::llround(p.y + t * dy + dOffset * ny))};
    }

    static int Clamp(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
    static Point ClampPoint(int64_t x, int64_t y) { return Point{Clamp(x), Clamp(y)}; }

    std::mt19937 m_rng;
    CModelDoc& m_doc;
    int m_nSpan = 0;
    bool m_bLongLinksOnly = false;
    int m_nCrowd = NOT_CROWDED;
    Point m_ptCentre{0, 0};
};

// Everything Update derives, with pointers turned into positions so two
// documents can be compared.
struct Derived {
    std::vector<std::vector<long>> vLinks;  // per link: link start, link end, port start, port end, current point
    std::vector<long> vPortLinks;  // per port: the link it records

    bool operator==(const Derived& o) const { return vLinks == o.vLinks && vPortLinks == o.vPortLinks; }
};

Derived Snapshot(const CModelDoc& doc)
{
    std::map<const void*, long> mId{{nullptr, -1}};
    std::vector<CVariable*> vPorts;
    for (CBlockUnit* pBlock : doc.m_lBlockLst) {
        vPorts.insert(vPorts.end(), pBlock->m_vInput.begin(), pBlock->m_vInput.end());
        vPorts.insert(vPorts.end(), pBlock->m_vOutput.begin(), pBlock->m_vOutput.end());
    }
    for (CVariable* pPort : vPorts) mId.emplace(pPort, static_cast<long>(mId.size()));
    for (CLinkUnit* pLink : doc.m_lLinkLst) mId.emplace(pLink, static_cast<long>(mId.size()));
    Derived derived;
    for (const CLinkUnit* pLink : doc.m_lLinkLst)
        derived.vLinks.push_back({mId.at(pLink->m_pLinkStart), mId.at(pLink->m_pLinkEnd), mId.at(pLink->m_pPortStart),
                                  mId.at(pLink->m_pPortEnd), pLink->m_nCurrPoint});
    for (const CVariable* pPort : vPorts) derived.vPortLinks.push_back(mId.at(pPort->m_pLink));
    return derived;
}

std::string Describe(const CModelDoc& doc)
{
    std::string s;
    for (const CLinkUnit* pLink : doc.m_lLinkLst) {
        s += "link";
        for (const Point& pt : pLink->m_vPoint) s += " (" + std::to_string(pt.x) + "," + std::to_string(pt.y) + ")";
        s += "\n";
    }
    return s;
}

TEST(UpdateIndex, UpdateDerivesWhatTheSearchDerives)
{
    for (unsigned nSeed = 1; nSeed <= 3000; nSeed++) {
        CModelDoc indexed, searched;
        RandomDocument(nSeed, indexed);
        RandomDocument(nSeed, searched);
        ASSERT_EQ(Snapshot(indexed), Snapshot(searched)) << "seed " << nSeed;
        // A second pass starts from the ends the first one left.
        for (int nPass = 1; nPass <= 2; nPass++) {
            indexed.Update();
            UpdateBySearch(searched);
            ASSERT_EQ(Snapshot(indexed), Snapshot(searched)) << "seed " << nSeed << " pass " << nPass << "\n"
                                                             << Describe(indexed);
        }
    }
}

// The true distance from a point to the nearest segment of a link.
double DistanceToLink(const CLinkUnit& link, const Point& pt)
{
    double dBest = INFINITY;
    for (size_t i = 0; i + 1 < link.m_vPoint.size(); i++) {
        const Point& p = link.m_vPoint[i];
        const Point& q = link.m_vPoint[i + 1];
        double dx = double(q.x) - p.x, dy = double(q.y) - p.y, ex = double(pt.x) - p.x, ey = double(pt.y) - p.y;
        double dSquare = dx * dx + dy * dy;
        double t = dSquare > 0 ? std::clamp((ex * dx + ey * dy) / dSquare, 0.0, 1.0) : 0.0;
        dBest = std::min(dBest, std::hypot(ex - t * dx, ey - t * dy));
    }
    return dBest;
}

// Any point, not only link ends: the link found and the current point its
// test leaves, against testing every link in order.
TEST(UpdateIndex, FindMatchesTestingEveryLink)
{
    long nFarHits = 0;
    for (unsigned nSeed = 1; nSeed <= 1500; nSeed++) {
        CModelDoc doc;
        RandomDocument random(nSeed, doc);
        const std::vector<CLinkUnit*> vLinks(doc.m_lLinkLst.begin(), doc.m_lLinkLst.end());
        const LinkGeometryIndex index(vLinks);
        for (int nQuery = 0; nQuery < 40; nQuery++) {
            const Point pt = random.AnyPoint();
            const int32_t nExclude = nQuery % (static_cast<int>(vLinks.size()) + 1) - 1;
            CLinkUnit* pFound = doc.GetLink(pt.x, pt.y, nExclude < 0 ? nullptr : vLinks[nExclude]);
            const LinkGeometryIndex::Hit hit = index.Find(pt.x, pt.y, nExclude);
            ASSERT_EQ(hit.nLink == LinkGeometryIndex::kNone ? nullptr : vLinks[hit.nLink], pFound)
                << "seed " << nSeed << " at " << pt.x << "," << pt.y << "\n"
                << Describe(doc);
            if (pFound == nullptr) continue;
            ASSERT_EQ(hit.nCurrPoint, pFound->m_nCurrPoint) << "seed " << nSeed << " at " << pt.x << "," << pt.y;
            nFarHits += DistanceToLink(*pFound, pt) > 5;
        }
    }
    EXPECT_GT(nFarHits, 0) << "no hit where single precision stretches the slack: the margin went untested";
}

// Where a point lies against a segment, in double: how far beyond its nearer
// end along its line (0 inside), how far from that end inside (0 beyond), and
// how far off the line.
struct Placement {
    double dBeyond;
    double dFromEnd;
    double dAcross;
};

Placement PlacementOf(const Point& p, const Point& q, const Point& pt)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y, ex = double(pt.x) - p.x, ey = double(pt.y) - p.y;
    const double dLength = std::hypot(dx, dy);
    if (dLength == 0) return {std::hypot(ex, ey), 0, std::hypot(ex, ey)};
    const double dAlong = (ex * dx + ey * dy) / dLength;
    const double dBeyond = std::max({0.0, -dAlong, dAlong - dLength});
    return {dBeyond, dBeyond > 0 ? dBeyond : std::min(dAlong, dLength - dAlong), std::abs(ex * dy - ey * dx) / dLength};
}

// Segments up to 2^31 long anywhere within +-2^30 and a little beyond, level,
// upright, diagonal or at any angle, probed near their ends and in the middle
// out to half as far again as the bound allows: no hit of the float test may
// lie beyond it.
TEST(UpdateIndex, HitsStayWithinTheReachOfTheirSegment)
{
    std::mt19937 rng(7);
    auto uniform = [&rng](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto clamp = [](double d) { return static_cast<int32_t>(std::clamp<double>(std::llround(d), INT32_MIN, INT32_MAX)); };
    long nBlurredHits = 0;
    for (int nSegment = 0; nSegment < 100000; nSegment++) {
        const double kFar = 1 << 30;
        const int nShape = nSegment % 4;
        const double dAngle = nShape == 0 ? 0 : nShape == 1 ? M_PI / 2 : nShape == 2 ? M_PI / 4 : uniform(0, 2 * M_PI);
        const double dLength = nSegment % 3 == 0 ? 2 * kFar - uniform(0, 4096) : std::exp2(uniform(0, 31));
        const double cx = uniform(-kFar, kFar), cy = uniform(-kFar, kFar);
        const double ux = std::cos(dAngle), uy = std::sin(dAngle);
        CLinkUnit link;
        link.m_vPoint = {Point{clamp(cx - ux * dLength / 2), clamp(cy - uy * dLength / 2)},
                         Point{clamp(cx + ux * dLength / 2), clamp(cy + uy * dLength / 2)}};
        const Point p = link.m_vPoint[0], q = link.m_vPoint[1];
        const double dTrueLength = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
        for (int nProbe = 0; nProbe < 24; nProbe++) {
            // Along: at an end, just beyond it, a little inside, or anywhere.
            const double dOvershoot = LinkGeometryIndex::OvershootOf(dTrueLength);
            const double kAlong[] = {0, -uniform(0, 1.5 * dOvershoot), uniform(0, 4 * dOvershoot),
                                     uniform(0, dTrueLength)};
            double dAlong = kAlong[nProbe % 4];
            if (nProbe % 8 >= 4) dAlong = dTrueLength - dAlong;
            const double dFromEnd = std::min(std::abs(dAlong), std::abs(dTrueLength - dAlong));
            const double dAcross = LinkGeometryIndex::ReachAt(dTrueLength, dFromEnd) * uniform(-1.5, 1.5);
            const double dx = (double(q.x) - p.x) / dTrueLength, dy = (double(q.y) - p.y) / dTrueLength;
            const Point pt{clamp(p.x + dx * dAlong - dy * dAcross), clamp(p.y + dy * dAlong + dx * dAcross)};
            if (link.HitSegment(0, pt.x, pt.y) == CLinkUnit::kSegmentMissed) continue;
            const Placement at = PlacementOf(p, q, pt);
            ASSERT_LE(at.dBeyond, LinkGeometryIndex::OvershootOf(dTrueLength))
                << "(" << p.x << "," << p.y << ")-(" << q.x << "," << q.y << ") at " << pt.x << "," << pt.y;
            ASSERT_LE(at.dAcross, LinkGeometryIndex::ReachAt(dTrueLength, at.dFromEnd))
                << "(" << p.x << "," << p.y << ")-(" << q.x << "," << q.y << ") at " << pt.x << "," << pt.y;
            nBlurredHits += at.dAcross > 16;
        }
    }
    EXPECT_GT(nBlurredHits, 1000) << "too few hits where single precision stretches the slack: the bound went untested";
}

// A level and an upright segment 2^31 long, points beside each end one unit
// apart: the hits reach no further than the bound, and the bound there is no
// more than six times what the float test reaches.
TEST(UpdateIndex, ReachBesideTheEndsOfLongSegmentsIsTight)
{
    const int32_t kFar = 1 << 30;
    const std::vector<std::vector<Point>> vSegments = {{{-kFar, 5}, {kFar, 5}}, {{-7, -kFar}, {-7, kFar}}};
    for (const std::vector<Point>& vPoints : vSegments) {
        CLinkUnit link;
        link.m_vPoint = vPoints;
        const double dReach = LinkGeometryIndex::ReachAt(2.0 * kFar, 0);
        const bool bLevel = vPoints[0].y == vPoints[1].y;
        for (const Point& end : vPoints) {
            int nFarthest = 0;
            for (int nOff = -2 * static_cast<int>(dReach); nOff <= 2 * dReach; nOff++) {
                const Point pt = bLevel ? Point{end.x, end.y + nOff} : Point{end.x + nOff, end.y};
                if (link.HitSegment(0, pt.x, pt.y) != CLinkUnit::kSegmentMissed) nFarthest = std::max(nFarthest, std::abs(nOff));
            }
            EXPECT_LE(nFarthest, dReach);
            EXPECT_GT(6 * nFarthest, dReach);
        }
    }
}

// One segment in several links, forwards and backwards, alone and beside
// another segment of its link: every link excluded in turn, the index must
// still find the first copy left, with the current point its own test leaves.
TEST(UpdateIndex, CopiesOfOneSegmentStayFoundWhateverIsExcluded)
{
    struct Scale {
        int32_t nOrigin;
        int32_t nUnit;
    };
    const Scale kScales[] = {{0, 10}, {-(1 << 30), 1 << 27}, {(1 << 30) - (1 << 29), 1 << 26}};
    for (const Scale& scale : kScales) {
        auto at = [&scale](int64_t x, int64_t y) {
            return Point{static_cast<int32_t>(scale.nOrigin + x * scale.nUnit),
                         static_cast<int32_t>(scale.nOrigin + y * scale.nUnit)};
        };
        const std::vector<std::vector<Point>> vShapes = {
            {at(0, 0), at(4, 0)},           {at(0, 0), at(4, 0)},           {at(0, 0), at(4, 0), at(4, 4)},
            {at(4, 0), at(0, 0)},           {at(0, 0), at(4, 0), at(0, 0)}, {at(0, 0), at(4, 0)},
            {at(4, 4), at(0, 0), at(4, 0)}, {at(0, 0), at(4, 0)}};
        CModelDoc doc;
        for (const std::vector<Point>& vShape : vShapes) {
            CLinkUnit* pLink = new CLinkUnit();
            pLink->m_vPoint = vShape;
            doc.m_lLinkLst.push_back(pLink);
        }
        const std::vector<CLinkUnit*> vLinks(doc.m_lLinkLst.begin(), doc.m_lLinkLst.end());
        const LinkGeometryIndex index(vLinks);
        std::vector<Point> vQueries;
        for (const Point& pt : {at(0, 0), at(2, 0), at(4, 0), at(4, 2), at(2, 2)})
            for (int nOff : {-7, -3, -2, 0, 2, 3, 7}) vQueries.push_back(Point{pt.x, pt.y + nOff});
        for (int32_t nExclude = -1; nExclude < static_cast<int32_t>(vLinks.size()); nExclude++) {
            for (const Point& pt : vQueries) {
                CLinkUnit* pFound = doc.GetLink(pt.x, pt.y, nExclude < 0 ? nullptr : vLinks[nExclude]);
                const LinkGeometryIndex::Hit hit = index.Find(pt.x, pt.y, nExclude);
                ASSERT_EQ(hit.nLink == LinkGeometryIndex::kNone ? nullptr : vLinks[hit.nLink], pFound)
                    << "unit " << scale.nUnit << " excluding " << nExclude << " at " << pt.x << "," << pt.y;
                if (pFound == nullptr) continue;
                ASSERT_EQ(hit.nCurrPoint, pFound->m_nCurrPoint)
                    << "unit " << scale.nUnit << " excluding " << nExclude << " at " << pt.x << "," << pt.y;
            }
        }
    }
}

}  // namespace
