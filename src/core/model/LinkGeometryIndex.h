#pragma once

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/Geometry.h"

class CLinkUnit;

// The segments of a document's links by where they run, answering which link
// CModelDoc::GetLink would find at a point without testing every link. Valid
// until a link point moves or the link list changes.
class LinkGeometryIndex {
public:
    static constexpr int32_t kNone = -1;

    // What GetLink finds: the position of the link in the list given to the
    // index, or kNone, and the current point SelectLink leaves on it.
    struct Hit {
        int32_t nLink = kNone;
        int32_t nCurrPoint = 0;
    };

    explicit LinkGeometryIndex(const std::vector<CLinkUnit*>& vLinks);

    Hit Find(int x, int y, int32_t nExclude) const;

    // How far from the line of a segment dLength long CLinkUnit::HitSegment
    // may report a hit at a point whose foot lies dFromEnd from the nearer end,
    // inside the segment or beyond that end.
    static double ReachAt(double dLength, double dFromEnd);
    // How far beyond an end, along the line, a hit may lie.
    static double OvershootOf(double dLength);

private:
    struct Entry {
        uint32_t nLink;
        uint32_t nSegment;
    };
    // Where a segment runs, in double, and how near it a hit can be.
    struct Reach {
        double dPx, dPy, dDx, dDy;
        double dLength;
        double dOvershoot;
        double dWidestSquare;  // the widest reach times the length, squared
    };
    // A level or upright segment, in pieces along it that each have their own
    // reach: thin near the ends, where Update looks for links, and wide in the
    // middle. Pieces of one class (direction, length, distance from the end)
    // are kept per stretch of the axis, by the coordinate the segment keeps.
    struct AxisPiece {
        int32_t nFixed;
        int32_t nFrom, nTo;  // along the axis, both included
        Entry entry;
    };
    struct AxisClass {
        bool bUpright;
        int nLengthStep;
        int nPiece;
        double dStretch;  // the length of the stretches of the axis
        double dHalfWidth;  // the reach of any piece of the class
    };
    struct CellHash {
        size_t operator()(uint64_t nKey) const;
    };
    // The first two links in which each segment, by its ends in order, is seen.
    class SegmentCopies {
    public:
        bool Needed(const std::vector<Point>& vPoints, uint32_t nLink, uint32_t nSegment);

    private:
        static constexpr uint32_t kNoLink = UINT32_MAX;
        using Key = std::pair<uint64_t, uint64_t>;
        using Links = std::pair<uint32_t, uint32_t>;
        struct Hash {
            size_t operator()(const Key& key) const;
        };
        std::unordered_map<Key, Links, Hash> m_mLinks;
    };
    using Range = std::pair<uint32_t, uint32_t>;

    void AddSegment(uint32_t nLink, uint32_t nSegment, bool bNeeded, std::vector<std::pair<uint64_t, Entry>>& vCells,
                    std::vector<std::pair<uint64_t, AxisPiece>>& vPieces);
    void AddToCells(const Entry& entry, std::vector<std::pair<uint64_t, Entry>>& vCells);
    static AxisClass MakeAxisClass(bool bUpright, int nStep, int nPiece);
    void AddAxisPieces(const Entry& entry, std::vector<std::pair<uint64_t, AxisPiece>>& vPieces);
    void AddAxisPiece(const AxisClass& c, const AxisPiece& piece, std::vector<std::pair<uint64_t, AxisPiece>>& vPieces);
    void IndexCells(std::vector<std::pair<uint64_t, Entry>>& vCells);
    void IndexAxisPieces(std::vector<std::pair<uint64_t, AxisPiece>>& vPieces);
    template <typename Visit>
    void ForEachAxisCandidate(int x, int y, Visit visit) const;
    const Range* CellAt(int nLevel, int x, int y) const;
    bool FarHitPossible(int x, int y) const;
    bool WithinReach(const Entry& e, int x, int y) const;
    int32_t HitIfWithinReach(const Entry& e, int x, int y) const;
    Hit FindByTestingAll(int x, int y, int32_t nExclude) const;
    int32_t FirstLinkHit(const Range& cell, int x, int y, int32_t nExclude, int32_t nBefore) const;
    void LastSegmentHit(const Range& cell, int x, int y, int32_t& nLastSegment, Hit& hit) const;
    int32_t FirstAxisLinkHit(int x, int y, int32_t nExclude, int32_t nBefore) const;
    void LastAxisSegmentHit(int x, int y, int32_t& nLastSegment, Hit& hit) const;

    const std::vector<CLinkUnit*>& m_vLinks;
    std::vector<int> m_vLevels;  // cell sizes in use, as powers of two
    std::vector<Entry> m_vEntries;  // per cell, by link then segment
    std::vector<uint32_t> m_vFirstReach;  // per link, its first segment in m_vReaches
    std::vector<Reach> m_vReaches;  // per segment, by link then segment
    std::unordered_map<uint64_t, Range, CellHash> m_mCells;
    std::vector<AxisClass> m_vAxisClasses;
    std::vector<AxisPiece> m_vAxisPieces;  // per class and stretch, by fixed coordinate
    std::unordered_map<uint64_t, Range, CellHash> m_mAxisStretches;
    double m_dShortest = INFINITY;  // the shortest segment of non-zero length
    double m_dMinX = INFINITY, m_dMaxX = -INFINITY, m_dMinY = INFINITY, m_dMaxY = -INFINITY;  // around all segments
};
