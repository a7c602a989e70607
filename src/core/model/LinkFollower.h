#pragma once

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/Geometry.h"

class CBlockUnit;
class CLinkUnit;
class CModelDoc;
class CVariable;
class LinkGeometryIndex;
class LinkShape;

// Keeps the links attached to blocks being moved or resized on their ports.
// Made as the gesture begins, it notes every link end lying on a shown port
// of those blocks, found as Update finds it, and the links branching off the
// noted links, theirs in turn. Follow reshapes them from their points at the
// beginning, so no rounding adds up over a drag.
class LinkFollower {
public:
    // A move of the selection; selected links move whole with it.
    static LinkFollower ForMove(const CModelDoc& doc);
    // A resize of the current block.
    static LinkFollower ForResize(const CModelDoc& doc);

    // After each step of the gesture: the noted links run from the ports'
    // places now, and branches from where their hosts carried them. A key
    // may delete or recompile blocks and links in mid-drag: a port is held
    // by its block and its place among the ports the block shows, so a
    // compile that replaces it changes nothing here; links gone are skipped,
    // and ends on blocks gone stay where they were.
    void Follow();

private:
    // Where a link end is held: nowhere, on the nShown-th port pBlock shows,
    // or on a segment of a noted link earlier in the list.
    struct Anchor {
        enum class Kind { kFree, kPort, kLink } kind = Kind::kFree;
        const CBlockUnit* pBlock = nullptr;
        size_t nShown = 0;
        Point ptPortWas;
        size_t nHost = 0;
        size_t nSegment = 0;
    };
    struct Noted {
        CLinkUnit* pLink;
        std::vector<Point> vOriginal;
        Anchor start;
        Anchor end;
    };

    LinkFollower(const CModelDoc& doc, const std::vector<const CBlockUnit*>& vBlocks, bool bSelectedLinksMove);
    void NotePortEnds(const CModelDoc& doc, const std::vector<const CBlockUnit*>& vBlocks,
                      const std::vector<CLinkUnit*>& vLinks);
    void NoteBranches(const std::vector<CLinkUnit*>& vLinks);
    // Holds an end of the n-th link on a noted link it lies on; whether it did.
    bool NoteEndOnHost(const LinkGeometryIndex& index, const std::vector<CLinkUnit*>& vLinks, size_t n, bool bStart);
    size_t NotedIndexOf(const CLinkUnit* pLink) const;
    Point Place(const Anchor& anchor, const Point& ptWas, const std::vector<LinkShape>& vShapes,
                const std::unordered_set<const CBlockUnit*>& sBlocks) const;

    const CModelDoc* m_pDoc;

    std::vector<Noted> m_vNoted;
    std::unordered_map<const CLinkUnit*, size_t> m_mIndex;  // position in m_vNoted
    std::unordered_set<const CLinkUnit*> m_sMovedWhole;  // selected links the move carries itself
};
