/*
 * Keeps a wire as a polyline with a one-based current point, where 0 means none. AddPoint and
 * SelectLink set the current point, and DelCurrPoint and MoveCurrPoint edit it. Check derives
 * m_bError from the kinds of the two end ports, and a branch copies its host link's flag. Execute
 * copies the value from the output end to the other end. The destructor clears a port's link
 * pointer only at ends that do not sit on another link.
 */
#include "model/CLinkUnit.h"

#include <cmath>

#include "model/CVariable.h"

CLinkUnit::CLinkUnit() = default;

CLinkUnit::CLinkUnit(int x, int y) { AddPoint(x, y); }

CLinkUnit::~CLinkUnit()
{
    // A branch end borrowed its port from another link, which keeps it.
    if (m_pLinkStart == nullptr && m_pPortStart != nullptr) m_pPortStart->m_pLink = nullptr;
    if (m_pLinkEnd == nullptr && m_pPortEnd != nullptr) m_pPortEnd->m_pLink = nullptr;
}

int CLinkUnit::AddPoint(int x, int y)
{
    m_vPoint.push_back(Point{x, y});
    // After the first point the current point is 1, which names m_vPoint[0].
    m_nCurrPoint = static_cast<int32_t>(m_vPoint.size());
    return m_nCurrPoint;
}

int CLinkUnit::Check()
{
    m_bError = 0;
    // A link with no ports counts as correct.
    if (m_pPortStart == nullptr && m_pPortEnd == nullptr) return 1;
    if (m_pPortStart == nullptr || m_pPortEnd == nullptr) {
        // A branch inherits the verdict of the link it sits on.
        CLinkUnit* pHost = m_pPortStart != nullptr ? m_pLinkStart : m_pLinkEnd;
        CVariable* pPort = m_pPortStart != nullptr ? m_pPortStart : m_pPortEnd;
        if (pHost != nullptr) m_bError = pHost->m_bError;
        // A branch's single port must be an output, and the branch then passes only if its host
        // had no error.
        if (pPort->m_nKind == VAR_OUTPUT) return m_bError == 0;
        m_bError = 1;
        return 0;
    }
    if (m_pLinkStart != nullptr) m_bError = m_pLinkStart->m_bError;
    if (m_pLinkEnd != nullptr) m_bError = m_pLinkEnd->m_bError;
    if (m_pPortStart->m_nKind != VAR_OUTPUT && m_pPortEnd->m_nKind != VAR_OUTPUT) m_bError = 1;
    // Two outputs, or two ports of one kind, fail here and return 0.
    if (m_pPortStart->m_nKind == m_pPortEnd->m_nKind) {
        m_bError = 1;
        return 0;
    }
    return m_bError == 0;
}

int CLinkUnit::Execute()
{
    // A link with an open end does nothing and still reports success.
    if (m_pPortStart == nullptr || m_pPortEnd == nullptr) return 1;
    if (m_pPortStart->m_nKind == VAR_OUTPUT) {
        m_pPortEnd->m_dValue = m_pPortStart->m_dValue;
        return 1;
    }
    if (m_pPortEnd->m_nKind == VAR_OUTPUT) {
        m_pPortStart->m_dValue = m_pPortEnd->m_dValue;
        return 1;
    }
    return 0;
}

void CLinkUnit::DelCurrPoint()
{
    // A link keeps at least two points, and after a deletion no point is current.
    if (m_vPoint.size() <= 2 || m_nCurrPoint == 0) return;
    m_vPoint.erase(m_vPoint.begin() + (m_nCurrPoint - 1));
    m_nCurrPoint = 0;
}

void CLinkUnit::MoveCurrPoint(int x, int y)
{
    if (m_nCurrPoint == 0) return;
    m_vPoint[m_nCurrPoint - 1] = Point{x, y};
}

Point CLinkUnit::GetLastPoint() const { return m_vPoint.back(); }

int CLinkUnit::GetPointCount() const { return static_cast<int>(m_vPoint.size()); }

bool CLinkUnit::PointSelected() const { return m_nCurrPoint != 0; }

void CLinkUnit::MoveLink(int dx, int dy)
{
    for (Point& pt : m_vPoint) {
        pt.x += dx;
        pt.y += dy;
    }
}

void CLinkUnit::RoundLink()
{
    for (Point& pt : m_vPoint) {
        pt.x = SnapToGrid(pt.x);
        pt.y = SnapToGrid(pt.y);
    }
}

namespace {

// Differences are taken in 64 bits: far-apart points must not overflow.
float Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    float dx = static_cast<float>(int64_t(x2) - x1);
    float dy = static_cast<float>(int64_t(y2) - y1);
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Near a vertex the vertex becomes current; elsewhere along a segment the
// whole link is hit. Distances are kept in single precision on purpose: the
// tolerance at the ends depends on it.
int32_t CLinkUnit::HitSegment(size_t i, int px, int py) const
{
    const float kSlack = 3.0f;
    const Point& p = m_vPoint[i];
    const Point& q = m_vPoint[i + 1];
    float l = Distance(p.x, p.y, q.x, q.y);
    float a = Distance(px, py, p.x, p.y);
    float b = Distance(px, py, q.x, q.y);
    // If b² is more than a² + l², the angle at p is obtuse and the click lies beyond p, so only a
    // click within kSlack of p counts, and it returns i + 1, the one-based index of p.
    if ((b + kSlack) * (b + kSlack) > a * a + l * l) return a < kSlack ? static_cast<int32_t>(i + 1) : kSegmentMissed;
    if ((a + kSlack) * (a + kSlack) > b * b + l * l) return b < kSlack ? static_cast<int32_t>(i + 2) : kSegmentMissed;
    // Heron's formula gives the triangle's area, and 2·area/l is the click's distance from the
    // segment. For p=(0,0), q=(10,0) and a click at (5,2): s≈10.385, area=10, distance 2, which is
    // under 3, so the click hits the whole link.
    float s = (l + a + b) / 2;
    float fRadicand = s * (s - l) * (s - a) * (s - b);
    return fRadicand >= 0 && 2 * std::sqrt(fRadicand) / l < kSlack ? 0 : kSegmentMissed;
}

// The last segment hit decides the current point.
bool CLinkUnit::SelectLink(int px, int py)
{
    m_nCurrPoint = 0;
    bool bHit = false;
    for (size_t i = 0; i + 1 < m_vPoint.size(); i++) {
        int32_t nHit = HitSegment(i, px, py);
        if (nHit == kSegmentMissed) continue;
        m_nCurrPoint = nHit;
        bHit = true;
    }
    return bHit;
}

void CLinkUnit::BoxSelection(const Rect& rc)
{
    m_bSelected = 0;
    // The test is half-open, and any one point inside the box selects the whole link.
    for (const Point& pt : m_vPoint)
        if (rc.x <= pt.x && pt.x < rc.x + rc.width && rc.y <= pt.y && pt.y < rc.y + rc.height) m_bSelected = 1;
}
