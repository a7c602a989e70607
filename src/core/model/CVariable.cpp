/*
 * Creates named variables, unhooks a deleted port from its link, and places a port's outer end ten
 * units before x for an input and ten after it for an output.
 */
#include "model/CVariable.h"

#include "script/Symbols.h"
#include "model/CLinkUnit.h"

CVariable::CVariable() = default;

CVariable::CVariable(const std::string& sName) : m_nSym(sym_intern(sName.c_str())), m_sName(sName) {}

CVariable::~CVariable()
{
    // No link may keep pointing at a deleted port.
    if (m_pLink == nullptr) return;
    if (m_pLink->m_pPortStart == this) m_pLink->m_pPortStart = nullptr;
    if (m_pLink->m_pPortEnd == this) m_pLink->m_pPortEnd = nullptr;
}

void CVariable::InitIOPort(int x, int y)
{
    // Other kinds keep their point as it was.
    if (m_nKind == VAR_INPUT) {
        m_nPortX = x - 10;
        m_nPortY = y;
    } else if (m_nKind == VAR_OUTPUT) {
        m_nPortX = x + 10;
        m_nPortY = y;
    }
}
