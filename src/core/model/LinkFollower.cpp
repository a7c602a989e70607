/*
 * Records, when a move or resize begins, which link ends lie on shown ports of the blocks involved
 * and which lie on segments of links already recorded, then on each Follow rebuilds every recorded
 * link from its points at the start. m_vNoted is kept so each host comes before its branches,
 * letting Follow place a branch end with the shape its host just got. m_mIndex maps a link to its
 * slot. Selected links that a move carries whole sit in m_sMovedWhole and are never recorded.
 * Ports are held by block and shown position, not by address, so a recompile does not lose them.
 */
#include "model/LinkFollower.h"

#include <unordered_set>

#include "model/BlockLayout.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/LinkGeometryIndex.h"
#include "model/LinkShape.h"
#include "model/PortIndex.h"

namespace {

// The largest size_t, never a real position in m_vNoted or a segment number.
constexpr size_t kNotNoted = static_cast<size_t>(-1);

// Where the nShown-th port the block shows is placed, if it shows so many.
bool ShownPortPlace(const CBlockUnit& block, size_t nShown, Point& pt)
{
    // Counts in the order of ForEachShownPort, the same order NotePortEnds numbers nShown in.
    size_t n = 0;
    bool bFound = false;
    ForEachShownPort(block, [&](const CVariable& port, int, int) {
        // Returns false when the block now shows fewer ports than nShown + 1, for instance after a
        // recompile.
        if (n++ != nShown) return;
        pt = Point{port.m_nPortX, port.m_nPortY};
        bFound = true;
    });
    return bFound;
}

// The segment of pHost a point lies on, taking the last hit as SelectLink
// does, or kNotNoted.
size_t SegmentAt(const CLinkUnit& host, const Point& pt)
{
    size_t nFound = kNotNoted;
    // A link with fewer than two points has no segment; at a corner shared by segments 1 and 2 the
    // later one, 2, is kept.
    for (size_t i = 0; i + 1 < host.m_vPoint.size(); i++)
        if (host.HitSegment(i, pt.x, pt.y) != CLinkUnit::kSegmentMissed) nFound = i;
    return nFound;
}

}  // namespace

LinkFollower LinkFollower::ForMove(const CModelDoc& doc)
{
    std::vector<const CBlockUnit*> vBlocks;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst)
        if (pBlock->m_bSelected) vBlocks.push_back(pBlock);
    return LinkFollower(doc, vBlocks, true);
}

LinkFollower LinkFollower::ForResize(const CModelDoc& doc)
{
    std::vector<const CBlockUnit*> vBlocks;
    // With no current block nothing is recorded and Follow returns at once.
    if (doc.m_pBlockCurr != nullptr) vBlocks.push_back(doc.m_pBlockCurr);
    return LinkFollower(doc, vBlocks, false);
}

LinkFollower::LinkFollower(const CModelDoc& doc, const std::vector<const CBlockUnit*>& vBlocks,
                           bool bSelectedLinksMove)
    : m_pDoc(&doc)
{
    // A vector gives every link a fixed position, which LinkGeometryIndex and NoteBranches address
    // links by.
    std::vector<CLinkUnit*> vLinks(doc.m_lLinkLst.begin(), doc.m_lLinkLst.end());
    if (bSelectedLinksMove)
        for (CLinkUnit* pLink : vLinks)
            if (pLink->m_bSelected) m_sMovedWhole.insert(pLink);
    NotePortEnds(doc, vBlocks, vLinks);
    // A branch needs a recorded host, so with none there is nothing to search.
    if (!m_vNoted.empty()) NoteBranches(vLinks);
}

void LinkFollower::NotePortEnds(const CModelDoc& doc, const std::vector<const CBlockUnit*>& vBlocks,
                                const std::vector<CLinkUnit*>& vLinks)
{
    std::unordered_map<const CVariable*, Anchor> mMoving;
    for (const CBlockUnit* pBlock : vBlocks) {
        size_t nShown = 0;
        ForEachShownPort(*pBlock, [&](const CVariable& port, int, int) {
            // Keyed by the port's address, which PortIndex::Find returns for a point on it;
            // ptPortWas is the port's place now, before the gesture.
            mMoving[&port] = Anchor{Anchor::Kind::kPort, pBlock, nShown++, Point{port.m_nPortX, port.m_nPortY}};
        });
    }
    const PortIndex ports(doc.m_lBlockLst);
    // A point on no port, or on a port of a block that does not move, gives a free anchor.
    auto anchorAt = [&ports, &mMoving](const Point& pt) {
        auto it = mMoving.find(ports.Find(pt.x, pt.y));
        return it == mMoving.end() ? Anchor{} : it->second;
    };
    for (CLinkUnit* pLink : vLinks) {
        // Empty links are skipped because front and back need a point; whole-moved links follow
        // the move themselves.
        if (pLink->m_vPoint.empty() || m_sMovedWhole.count(pLink) != 0) continue;
        Noted noted{pLink, pLink->m_vPoint, anchorAt(pLink->m_vPoint.front()), anchorAt(pLink->m_vPoint.back())};
        // Links free at both ends are left out here but may still be recorded as branches.
        if (noted.start.kind == Anchor::Kind::kFree && noted.end.kind == Anchor::Kind::kFree) continue;
        // Set before the push so it equals the new entry's position.
        m_mIndex[pLink] = m_vNoted.size();
        m_vNoted.push_back(std::move(noted));
    }
}

// Branches of branches are found in later rounds; a link is only held by a
// host noted before it, so Follow places every host first.
void LinkFollower::NoteBranches(const std::vector<CLinkUnit*>& vLinks)
{
    const LinkGeometryIndex index(vLinks);
    bool bGrew = true;
    // Repeats until a round holds no new end, since an end recorded in one round can make its link
    // a host in the next.
    while (bGrew) {
        bGrew = false;
        for (size_t n = 0; n < vLinks.size(); n++) {
            CLinkUnit* pLink = vLinks[n];
            if (pLink->m_vPoint.empty() || m_sMovedWhole.count(pLink) != 0) continue;
            bGrew |= NoteEndOnHost(index, vLinks, n, true);
            bGrew |= NoteEndOnHost(index, vLinks, n, false);
        }
    }
}

bool LinkFollower::NoteEndOnHost(const LinkGeometryIndex& index, const std::vector<CLinkUnit*>& vLinks, size_t n,
                                 bool bStart)
{
    CLinkUnit* pLink = vLinks[n];
    size_t nSelf = NotedIndexOf(pLink);
    // An end already held by a port or a host is not held again.
    if (nSelf != kNotNoted && (bStart ? m_vNoted[nSelf].start : m_vNoted[nSelf].end).kind != Anchor::Kind::kFree)
        return false;
    const Point pt = bStart ? pLink->m_vPoint.front() : pLink->m_vPoint.back();
    // Excludes the link itself, so an end never lands on its own segments.
    const LinkGeometryIndex::Hit hit = index.Find(pt.x, pt.y, static_cast<int32_t>(n));
    if (hit.nLink == LinkGeometryIndex::kNone) return false;
    const size_t nHost = NotedIndexOf(vLinks[hit.nLink]);
    // The host must come before this link in m_vNoted; a newly added link gets the last position,
    // after every host.
    if (nHost == kNotNoted || (nSelf != kNotNoted && nHost >= nSelf)) return false;
    const size_t nSegment = SegmentAt(*vLinks[hit.nLink], pt);
    // Skips the end when no segment of the host reports a hit at the point.
    if (nSegment == kNotNoted) return false;
    if (nSelf == kNotNoted) {
        nSelf = m_vNoted.size();
        m_mIndex[pLink] = nSelf;
        // Both anchors start free; the other end may be held in this or a later round.
        m_vNoted.push_back(Noted{pLink, pLink->m_vPoint, Anchor{}, Anchor{}});
    }
    Anchor& anchor = bStart ? m_vNoted[nSelf].start : m_vNoted[nSelf].end;
    anchor.kind = Anchor::Kind::kLink;
    anchor.nHost = nHost;
    anchor.nSegment = nSegment;
    return true;
}

size_t LinkFollower::NotedIndexOf(const CLinkUnit* pLink) const
{
    auto it = m_mIndex.find(pLink);
    return it == m_mIndex.end() ? kNotNoted : it->second;
}

Point LinkFollower::Place(const Anchor& anchor, const Point& ptWas, const std::vector<LinkShape>& vShapes,
                          const std::unordered_set<const CBlockUnit*>& sBlocks) const
{
    switch (anchor.kind) {
    case Anchor::Kind::kPort: {
        Point ptPort;
        // A deleted block or a port no longer shown leaves the end where it was.
        if (sBlocks.count(anchor.pBlock) == 0 || !ShownPortPlace(*anchor.pBlock, anchor.nShown, ptPort)) break;
        // Shifts the end by the port's move: port at (100,50) now at (130,50) takes an end at
        // (100,52) to (130,52).
        return Point{ptWas.x + ptPort.x - anchor.ptPortWas.x, ptWas.y + ptPort.y - anchor.ptPortWas.y};
    }
    case Anchor::Kind::kLink:
        // vShapes already holds the host's new shape because hosts come first in m_vNoted.
        return vShapes[anchor.nHost].Carry(m_vNoted[anchor.nHost].vOriginal, anchor.nSegment, ptWas);
    case Anchor::Kind::kFree: break;
    }
    return ptWas;
}

void LinkFollower::Follow()
{
    if (m_vNoted.empty()) return;
    // Blocks and links as they are now, since a key may have deleted some in mid-drag.
    const std::unordered_set<const CBlockUnit*> sBlocks(m_pDoc->m_lBlockLst.begin(), m_pDoc->m_lBlockLst.end());
    const std::unordered_set<const CLinkUnit*> sLinks(m_pDoc->m_lLinkLst.begin(), m_pDoc->m_lLinkLst.end());
    std::vector<LinkShape> vShapes;
    vShapes.reserve(m_vNoted.size());
    for (const Noted& noted : m_vNoted) {
        const Point ptStart = Place(noted.start, noted.vOriginal.front(), vShapes, sBlocks);
        const Point ptEnd = Place(noted.end, noted.vOriginal.back(), vShapes, sBlocks);
        // A shape is pushed even for a deleted link, so vShapes stays aligned with m_vNoted for
        // the branches that refer to it.
        vShapes.push_back(LinkShape::Reshaped(noted.vOriginal, ptStart, ptEnd));
        if (sLinks.count(noted.pLink) == 0) continue;
        CLinkUnit& link = *noted.pLink;
        // Every step is built from vOriginal, so the points do not gather rounding over a long
        // drag.
        link.m_vPoint = vShapes.back().Points();
        // Points may have been added before the current one.
        if (link.m_nCurrPoint > link.GetPointCount()) link.m_nCurrPoint = 0;
    }
}
