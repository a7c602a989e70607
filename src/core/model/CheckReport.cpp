/*
 * Gathers the check failures that carry no message of their own, for the document given and every
 * nested one. The run-length test comes first, then a depth-first walk that, for each block,
 * reports a subsystem's inner failures before that block's own unconnected inputs, and ends each
 * document with its invalid links. Blocks and ports are named by joining the segments from
 * PathSegments, taken in block-list order, onto the document's prefix. Links are described through
 * those port paths, or through a port's bare name when it has no path.
 */
#include "model/CheckReport.h"

#include <unordered_map>

#include "model/BlockPath.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/NumberText.h"

namespace {

void AddRunLength(const CModelDoc& doc, std::vector<CheckFailure>& vFound)
{
    // Judges only the parameters of the document handed to SilentCheckFailures, not those of
    // nested ones.
    if (!doc.TooManyCycles()) return;
    std::string sText = "simulation length ";
    AppendShortest(sText, doc.m_dSimLength);
    sText += " s over step time ";
    AppendShortest(sText, doc.m_dStepTime);
    vFound.push_back({"", sText + " s is more than 10^12 cycles"});
}

void AddUnconnectedInputs(const CBlockUnit& block, const std::string& sBlock, std::vector<CheckFailure>& vFound)
{
    // An input port block's input is fed from outside the subsystem, so it is never reported.
    if (block.m_nType == BLOCK_INPUT) return;
    for (const CVariable* pPort : block.m_vInput)
        if (pPort->m_pLink == nullptr) vFound.push_back({sBlock, "input '" + pPort->m_sName + "' is not connected"});
}

// "Sub/Src.y": the ports of a document's blocks, where its links end.
using PortPaths = std::unordered_map<const CVariable*, std::string>;

PortPaths PathsOfPorts(const CModelDoc& doc, const std::vector<std::string>& vSegments, const std::string& sPrefix)
{
    PortPaths mPaths;
    size_t nIndex = 0;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        // vSegments has one entry per block in list order, so nIndex keeps step with the loop;
        // prefix "Sub/", segment "Src" and port y give "Sub/Src.y".
        const std::string sBlock = sPrefix + vSegments[nIndex++] + ".";
        for (const std::vector<CVariable*>* pPorts : {&pBlock->m_vInput, &pBlock->m_vOutput})
            for (const CVariable* pPort : *pPorts) mPaths.emplace(pPort, sBlock + EscapedName(pPort->m_sName));
    }
    return mPaths;
}

std::string PointText(const Point& pt) { return "(" + std::to_string(pt.x) + ", " + std::to_string(pt.y) + ")"; }

bool IsOutput(const CVariable* pPort) { return pPort->m_nKind == VAR_OUTPUT; }

// A branch takes the verdict of the link it sits on: the one under its end if
// there is one there, else the one under its start (CLinkUnit::Check).
std::string BranchFault(const CLinkUnit& link)
{
    const bool bAtEnd = link.m_pLinkEnd != nullptr && (link.m_pPortStart == nullptr || link.m_pPortEnd != nullptr);
    return "it branches off an invalid link at " + PointText(bAtEnd ? link.m_vPoint.back() : link.m_vPoint.front());
}

// Why the check found the link invalid, naming it by its ends.
std::string LinkFault(const CLinkUnit& link, const PortPaths& mPaths)
{
    auto path = [&mPaths](const CVariable* pPort) {
        auto it = mPaths.find(pPort);
        return it != mPaths.end() ? it->second : pPort->m_sName;
    };
    const CVariable* pStart = link.m_pPortStart;
    const CVariable* pEnd = link.m_pPortEnd;
    // With one end on no port, an output at the other end means the fault lies in the link it
    // branches off; an input means the loose end found no output, which is the last point when the
    // start holds the port and the first otherwise.
    if (pStart == nullptr || pEnd == nullptr) {
        const CVariable* pPort = pStart != nullptr ? pStart : pEnd;
        if (IsOutput(pPort)) return "link from " + path(pPort) + ": " + BranchFault(link);
        const Point& ptLoose = pStart != nullptr ? link.m_vPoint.back() : link.m_vPoint.front();
        return "link to " + path(pPort) + ": its end at " + PointText(ptLoose) + " is on no output";
    }
    const std::string sBoth = path(pStart) + " and " + path(pEnd);
    if (!IsOutput(pStart) && !IsOutput(pEnd)) return "link between " + sBoth + " joins two inputs";
    if (IsOutput(pStart) && IsOutput(pEnd)) return "link between " + sBoth + " joins two outputs";
    // Exactly one end is an output here, since both same-kind cases returned above; the message
    // names it as the source.
    const bool bFromStart = IsOutput(pStart);
    return "link from " + path(bFromStart ? pStart : pEnd) + " to " + path(bFromStart ? pEnd : pStart) + ": " +
           BranchFault(link);
}

// sPrefix is the document's path and a '/', or empty at the root.
void AddSilentFailures(const CModelDoc& doc, const std::string& sPrefix, const std::set<const CBlockUnit*>& sReported,
                       std::vector<CheckFailure>& vFound)
{
    const std::vector<std::string> vSegments = PathSegments(doc);
    size_t nIndex = 0;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        const std::string sBlock = sPrefix + vSegments[nIndex++];
        if (pBlock->m_pSubDoc != nullptr) AddSilentFailures(*pBlock->m_pSubDoc, sBlock + "/", sReported, vFound);
        if (sReported.count(pBlock) == 0) AddUnconnectedInputs(*pBlock, sBlock, vFound);
    }
    // The document's path drops the trailing slash: "Sub/" gives "Sub", and the root's empty
    // prefix stays empty.
    const std::string sPath = sPrefix.substr(0, sPrefix.empty() ? 0 : sPrefix.size() - 1);
    const PortPaths mPaths = PathsOfPorts(doc, vSegments, sPrefix);
    // Counted over every link, valid or not, so it equals the link's index in m_lLinkLst.
    int nLink = 0;
    for (const CLinkUnit* pLink : doc.m_lLinkLst) {
        if (pLink->m_bError) vFound.push_back({sPath, LinkFault(*pLink, mPaths), nLink});
        nLink++;
    }
}

}  // namespace

std::vector<CheckFailure> SilentCheckFailures(const CModelDoc& doc, const std::set<const CBlockUnit*>& sReported)
{
    std::vector<CheckFailure> vFound;
    AddRunLength(doc, vFound);
    AddSilentFailures(doc, "", sReported, vFound);
    return vFound;
}
