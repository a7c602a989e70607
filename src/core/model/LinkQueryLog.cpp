#include "model/LinkQueryLog.h"

#include <numeric>

#include "model/CLinkUnit.h"

namespace {

// The links whose final current point is still open, as a chain of next open
// positions with path halving.
class OpenLinks {
public:
    explicit OpenLinks(size_t nCount) : m_vNext(nCount + 1) { std::iota(m_vNext.begin(), m_vNext.end(), 0); }

    // The first open position at or after n; the count when there is none.
    uint32_t From(uint32_t n)
    {
        while (m_vNext[n] != n) {
            m_vNext[n] = m_vNext[m_vNext[n]];
            n = m_vNext[n];
        }
        return n;
    }
    void Close(uint32_t n) { m_vNext[n] = n + 1; }

private:
    std::vector<uint32_t> m_vNext;
};

}  // namespace

void LinkQueryLog::Record(int32_t nExclude, const LinkGeometryIndex::Hit& hit) { m_vQueries.push_back({nExclude, hit}); }

// A link ends with what the last lookup that tested it left, so the lookups
// are walked from the last: each settles the links it tested that no later
// one did, and only its excluded link stays open among them.
void LinkQueryLog::ApplyTo(const std::vector<CLinkUnit*>& vLinks) const
{
    OpenLinks open(vLinks.size());
    for (auto itQuery = m_vQueries.rbegin(); itQuery != m_vQueries.rend(); ++itQuery) {
        const LinkGeometryIndex::Hit& hit = itQuery->hit;
        const uint32_t nTestedBefore = hit.nLink == LinkGeometryIndex::kNone ? vLinks.size() : hit.nLink;
        for (uint32_t n = open.From(0); n < nTestedBefore; n = open.From(n + 1)) {
            if (int32_t(n) == itQuery->nExclude) continue;
            vLinks[n]->m_nCurrPoint = 0;
            open.Close(n);
        }
        if (hit.nLink != LinkGeometryIndex::kNone && open.From(hit.nLink) == uint32_t(hit.nLink)) {
            vLinks[hit.nLink]->m_nCurrPoint = hit.nCurrPoint;
            open.Close(hit.nLink);
        }
    }
}
