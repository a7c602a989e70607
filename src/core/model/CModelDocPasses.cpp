// The passes over a document that come before a run: compile, update, check.
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"

int CModelDoc::Compile()
{
    // A function block's compile replaces its ports; Update finds the link
    // ends again. Released in one pass over the links, not one per block.
    std::vector<CVariable*> vReplaced;
    for (const CBlockUnit* pBlock : m_lBlockLst) {
        if (pBlock->m_nType != BLOCK_FUNCTION) continue;
        vReplaced.insert(vReplaced.end(), pBlock->m_vInput.begin(), pBlock->m_vInput.end());
        vReplaced.insert(vReplaced.end(), pBlock->m_vOutput.begin(), pBlock->m_vOutput.end());
    }
    ReleaseLinksTo(vReplaced);
    int bOk = 1;
    for (CBlockUnit* pBlock : m_lBlockLst)
        if (!pBlock->Compile()) bOk = 0;
    return bOk;
}

int CModelDoc::Check()
{
    int bOk = m_pParentBlock == nullptr && TooManyCycles() ? 0 : 1;
    for (CBlockUnit* pBlock : m_lBlockLst)
        if (!pBlock->Check()) bOk = 0;
    for (CLinkUnit* pLink : m_lLinkLst)
        if (!pLink->Check()) bOk = 0;
    return bOk;
}

// Every pass runs, whatever the one before found, so that every fault is
// marked and said at once.
CModelDoc::Failed CModelDoc::Prepare()
{
    const bool bCompiled = Compile() != 0;
    Update();
    const bool bChecked = Check() != 0;
    return !bCompiled ? Failed::kCompile : !bChecked ? Failed::kCheck : Failed::kNone;
}

// Nested documents start through their subsystem blocks.
void CModelDoc::PreExecute()
{
    for (CBlockUnit* pBlock : m_lBlockLst) {
        if (pBlock->m_nType == BLOCK_FUNCTION) pBlock->FindTimeVariables();
        pBlock->PreExecute();
    }
}
