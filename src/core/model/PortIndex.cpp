#include "model/PortIndex.h"

#include <algorithm>
#include <tuple>

#include "model/BlockLayout.h"
#include "model/CBlockUnit.h"
#include "model/CVariable.h"

namespace {

// A port is hit within a square this wide around its centre, so a cell of the
// same width holds at most kCell * kCell distinct centres.
const int64_t kCell = 2 * CBlockUnit::kPortHalf;

int64_t CellOf(int64_t v) { return v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell); }

bool Covers(int64_t nCentre, int64_t v)
{
    return nCentre - CBlockUnit::kPortHalf <= v && v < nCentre + CBlockUnit::kPortHalf;
}

}  // namespace

PortIndex::PortIndex(const std::list<CBlockUnit*>& lBlocks)
{
    uint32_t nOrder = 0;
    auto add = [this, &nOrder](CVariable& port, int, int) {
        m_vEntries.push_back(
            Entry{CellOf(port.m_nPortX), CellOf(port.m_nPortY), port.m_nPortX, port.m_nPortY, nOrder++, &port});
    };
    for (const CBlockUnit* pBlock : lBlocks) ForEachShownPort(*pBlock, add);
    auto key = [](const Entry& e) { return std::tie(e.nCellX, e.nCellY, e.nX, e.nY, e.nOrder); };
    std::sort(m_vEntries.begin(), m_vEntries.end(),
              [&key](const Entry& a, const Entry& b) { return key(a) < key(b); });
    auto sameCentre = [](const Entry& a, const Entry& b) { return a.nX == b.nX && a.nY == b.nY; };
    m_vEntries.erase(std::unique(m_vEntries.begin(), m_vEntries.end(), sameCentre), m_vEntries.end());
}

CVariable* PortIndex::Find(int x, int y) const
{
    // The origin is where a port that was never placed sits.
    if (x == 0 && y == 0) return nullptr;
    const Entry* pBest = nullptr;
    // Centres that can cover the point lie within half a port of it: at most
    // two cells each way.
    const int64_t nHalf = CBlockUnit::kPortHalf;
    for (int64_t nCellX = CellOf(x - nHalf + 1); nCellX <= CellOf(x + nHalf); nCellX++)
        for (int64_t nCellY = CellOf(y - nHalf + 1); nCellY <= CellOf(y + nHalf); nCellY++)
            FindInCell(nCellX, nCellY, x, y, pBest);
    return pBest != nullptr ? pBest->pPort : nullptr;
}

void PortIndex::FindInCell(int64_t nCellX, int64_t nCellY, int x, int y, const Entry*& pBest) const
{
    auto before = [](const Entry& e, const std::pair<int64_t, int64_t>& cell) {
        return std::make_pair(e.nCellX, e.nCellY) < cell;
    };
    auto it = std::lower_bound(m_vEntries.begin(), m_vEntries.end(), std::make_pair(nCellX, nCellY), before);
    for (; it != m_vEntries.end() && it->nCellX == nCellX && it->nCellY == nCellY; ++it)
        if (Covers(it->nX, x) && Covers(it->nY, y) && (pBest == nullptr || it->nOrder < pBest->nOrder)) pBest = &*it;
}
