#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/Geometry.h"

class CVariable;

// A wire between ports, drawn as a polyline; may branch off another link.
class CLinkUnit {
public:
    CLinkUnit();
    CLinkUnit(int x, int y);
    ~CLinkUnit();

    CLinkUnit(const CLinkUnit&) = delete;
    CLinkUnit& operator=(const CLinkUnit&) = delete;

    int AddPoint(int x, int y);
    void DelCurrPoint();
    void MoveCurrPoint(int x, int y);
    Point GetLastPoint() const;
    int GetPointCount() const;
    bool PointSelected() const;
    void MoveLink(int dx, int dy);
    void RoundLink();
    bool SelectLink(int px, int py);
    // What SelectLink makes of segment i (from point i to i + 1) alone:
    // kSegmentMissed, or the current point a hit there leaves.
    int32_t HitSegment(size_t i, int px, int py) const;
    static constexpr int32_t kSegmentMissed = -1;
    void BoxSelection(const Rect& rc);
    int Check();
    int Execute();

    std::vector<Point> m_vPoint;
    int32_t m_nCurrPoint = 0;
    int32_t m_bSelected = 0;
    int32_t m_bError = 0;
    CVariable* m_pPortStart = nullptr;
    CVariable* m_pPortEnd = nullptr;
    CLinkUnit* m_pLinkStart = nullptr;
    CLinkUnit* m_pLinkEnd = nullptr;
};
