#include "model/CheckReport.h"

#include "model/BlockPath.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/NumberText.h"

namespace {

void AddRunLength(const CModelDoc& doc, std::vector<CheckFailure>& vFound)
{
    if (!doc.TooManyCycles()) return;
    std::string sText = "simulation length ";
    AppendShortest(sText, doc.m_dSimLength);
    sText += " s over step time ";
    AppendShortest(sText, doc.m_dStepTime);
    vFound.push_back({"", sText + " s is more than 10^12 cycles"});
}

void AddUnconnectedInputs(const CBlockUnit& block, const std::string& sBlock, std::vector<CheckFailure>& vFound)
{
    if (block.m_nType == BLOCK_INPUT) return;
    for (const CVariable* pPort : block.m_vInput)
        if (pPort->m_pLink == nullptr) vFound.push_back({sBlock, "input '" + pPort->m_sName + "' is not connected"});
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
    const std::string sPath = sPrefix.substr(0, sPrefix.empty() ? 0 : sPrefix.size() - 1);
    int nLink = 0;
    for (const CLinkUnit* pLink : doc.m_lLinkLst) {
        if (pLink->m_bError) vFound.push_back({sPath, "link " + std::to_string(nLink) + " is invalid"});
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
