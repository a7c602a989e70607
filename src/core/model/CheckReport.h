// What a failed check refuses without a message of its own, said the same way
// by the desktop program and the headless simulator.
#pragma once

#include <set>
#include <string>
#include <vector>

class CBlockUnit;
class CModelDoc;

struct CheckFailure {
    std::string sWhere;  // the block's path (BlockPath.h); for a link, its document's path (empty at the root)
    std::string sText;   // "input 'u' is not connected", "link between Src.y and Two.y joins two outputs"
    // A link's place in its document's link list, which finds it again; -1
    // for the rest.
    int nLink = -1;
};

// A fixed-step run too long to end (of the root), unconnected inputs (input
// port blocks take theirs from the subsystem) of the blocks not in sReported
// (which said why already), and invalid links, at every depth. A link is
// named by its ends: the ports there by their paths, an end on no port by its
// point.
std::vector<CheckFailure> SilentCheckFailures(const CModelDoc& doc, const std::set<const CBlockUnit*>& sReported);
