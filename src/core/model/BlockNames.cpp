/*
 * Builds, with one walk of the block's lists, maps from symbol to the first variable of that name
 * for each kind, and from symbol to library position. Afterwards the block reports each addition,
 * removal and clearing, so the maps follow the lists without another walk.
 */
#include "model/BlockNames.h"

#include "script/Symbols.h"

#include "model/CBlockUnit.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"

BlockNames::BlockNames(const CBlockUnit& block)
{
    for (CVariable* pVar : block.m_vInput) Listed(VAR_INPUT, pVar);
    for (CVariable* pVar : block.m_vOutput) Listed(VAR_OUTPUT, pVar);
    for (CVariable* pVar : block.m_vGlobal) Listed(VAR_GLOBAL, pVar);
    // Each function's value is its index in m_vLibrary, which GetLibrary indexes with.
    for (size_t i = 0; i < block.m_vLibrary.size(); i++)
        AddedFunction(sym_find(block.m_vLibrary[i].m_sName.c_str()), static_cast<int>(i));
}

BlockNames::FirstOfName& BlockNames::ListOf(int nKind)
{
    switch (nKind) {
    case VAR_INPUT: return m_mapInput;
    case VAR_OUTPUT: return m_mapOutput;
    // Any kind other than the three lists is fatal.
    default: FATAL_IF(nKind != VAR_GLOBAL); return m_mapGlobal;
    }
}

// An earlier one of that name stays first.
void BlockNames::Listed(int nKind, CVariable* pVar) { ListOf(nKind).emplace(pVar->m_nSym, pVar); }

// The next variable of the same name, if any, becomes the first one.
void BlockNames::Unlisted(int nKind, const std::vector<CVariable*>& vList, CVariable* pVar)
{
    FirstOfName& mapFirst = ListOf(nKind);
    auto found = mapFirst.find(pVar->m_nSym);
    // If another variable of the name is first, removing pVar leaves the map as it is.
    if (found == mapFirst.end() || found->second != pVar) return;
    // vList no longer holds pVar, so its first match is the next variable of the same name.
    for (CVariable* pNext : vList) {
        if (pNext->m_nSym == pVar->m_nSym) {
            found->second = pNext;
            return;
        }
    }
    mapFirst.erase(found);
}

void BlockNames::Cleared(int nKind) { ListOf(nKind).clear(); }

CVariable* BlockNames::FindStatic(int nSym) const
{
    // Globals win over inputs, and inputs over outputs, when one symbol names several kinds.
    for (const FirstOfName* pMap : {&m_mapGlobal, &m_mapInput, &m_mapOutput}) {
        auto found = pMap->find(nSym);
        if (found != pMap->end()) return found->second;
    }
    return nullptr;
}

void BlockNames::AddedFunction(int nSym, int nAt) { m_mapLibrary.emplace(nSym, nAt); }

void BlockNames::ClearedLibrary() { m_mapLibrary.clear(); }

int BlockNames::FindFunction(int nSym) const
{
    auto found = m_mapLibrary.find(nSym);
    return found != m_mapLibrary.end() ? found->second : -1;
}
