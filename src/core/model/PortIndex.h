#pragma once

#include <cstdint>
#include <list>
#include <vector>

class CBlockUnit;
class CVariable;

// The ports its blocks show in a document by where they are placed, answering what
// CModelDoc::GetIOPort answers for a point in time independent of how many
// ports there are. Valid until a block moves, resizes or changes its ports.
class PortIndex {
public:
    explicit PortIndex(const std::list<CBlockUnit*>& lBlocks);

    CVariable* Find(int x, int y) const;

private:
    // One placed centre; of the ports sharing it only the first in search
    // order (blocks in list order, shown inputs before shown outputs) can
    // ever be found.
    struct Entry {
        int64_t nCellX;
        int64_t nCellY;
        int32_t nX;
        int32_t nY;
        uint32_t nOrder;
        CVariable* pPort;
    };

    void FindInCell(int64_t nCellX, int64_t nCellY, int x, int y, const Entry*& pBest) const;

    std::vector<Entry> m_vEntries;  // sorted by cell, then centre, then order
};
