#include "model/CheckReport.h"

#include <charconv>

#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"

namespace {

std::string Join(const std::string& sPath, const std::string& sName)
{
    return sPath.empty() ? sName : sPath + "/" + sName;
}

std::string Shortest(double dValue)
{
    char szText[32];
    return std::string(szText, std::to_chars(szText, szText + sizeof szText, dValue).ptr);
}

void AddRunLength(const CModelDoc& doc, std::vector<CheckFailure>& vFound)
{
    if (!doc.TooManyCycles()) return;
    vFound.push_back({"", "simulation length " + Shortest(doc.m_dSimLength) + " s over step time " +
                              Shortest(doc.m_dStepTime) + " s is more than 10^12 cycles"});
}

void AddUnconnectedInputs(const CBlockUnit& block, const std::string& sBlock, std::vector<CheckFailure>& vFound)
{
    if (block.m_nType == BLOCK_INPUT) return;
    for (const CVariable* pPort : block.m_vInput)
        if (pPort->m_pLink == nullptr) vFound.push_back({sBlock, "input '" + pPort->m_sName + "' is not connected"});
}

void AddSilentFailures(const CModelDoc& doc, const std::string& sPath, const std::set<const CBlockUnit*>& sReported,
                       std::vector<CheckFailure>& vFound)
{
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        std::string sBlock = Join(sPath, pBlock->m_sName);
        if (pBlock->m_pSubDoc != nullptr) AddSilentFailures(*pBlock->m_pSubDoc, sBlock, sReported, vFound);
        if (sReported.count(pBlock) == 0) AddUnconnectedInputs(*pBlock, sBlock, vFound);
    }
    int nLink = 0;
    for (const CLinkUnit* pLink : doc.m_lLinkLst) {
        if (pLink->m_bError) vFound.push_back({sPath, "link " + std::to_string(nLink) + " is invalid"});
        nLink++;
    }
}

}  // namespace

std::string BlockPath(const CBlockUnit& block)
{
    std::string sPath = block.m_sName;
    for (const CModelDoc* pDoc = block.m_pParentDoc; pDoc != nullptr && pDoc->m_pParentBlock != nullptr;
         pDoc = pDoc->m_pParentBlock->m_pParentDoc)
        sPath = pDoc->m_pParentBlock->m_sName + "/" + sPath;
    return sPath;
}

std::vector<CheckFailure> SilentCheckFailures(const CModelDoc& doc, const std::set<const CBlockUnit*>& sReported)
{
    std::vector<CheckFailure> vFound;
    AddRunLength(doc, vFound);
    AddSilentFailures(doc, "", sReported, vFound);
    return vFound;
}
