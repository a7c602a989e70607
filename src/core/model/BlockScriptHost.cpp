#include "model/BlockScriptHost.h"

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/Compiler.h"

bool BlockScriptHost::NameTaken(const char* pName) const { return ChkVariable(pName, 0) != 0; }

void BlockScriptHost::AddModuleInput(const char* pName) { ::AddModuleInput(pName); }

void BlockScriptHost::AddModuleOutput(const char* pName) { ::AddModuleOutput(pName); }

void BlockScriptHost::AddGlobal(const char* pName) { ::AddGlobal(pName); }

bool BlockScriptHost::SetPortColor(const char* pName, int nColor) { return SetModuleIOColor(pName, nColor) != 0; }

bool BlockScriptHost::SetModule(const char* pName, stmt* pBody) { return ::SetModule(pName, pBody) != 0; }

void BlockScriptHost::SetFunction(const char* pName, stmt* pDefinition) { ::SetFunction(pName, pDefinition); }

const stmt* BlockScriptHost::GetFunction(const char* pName) const { return ::GetFunction(pName); }

const stmt* BlockScriptHost::ModuleBody() const { return m_block.m_pStmt; }

size_t BlockScriptHost::FunctionCount() const { return m_block.m_vLibrary.size(); }

const stmt* BlockScriptHost::FunctionDefinition(size_t nIndex) const { return m_block.m_vLibrary[nIndex].m_pBody; }

int BlockScriptHost::FindFunction(int nSym) const { return m_block.FindLibrary(nSym); }

double* BlockScriptHost::FindCell(int nSym) const
{
    CVariable* pVar = m_block.FindStatic(nSym);
    return pVar != nullptr ? &pVar->m_dValue : nullptr;
}

std::string BlockScriptHost::ModelFolder() const
{
    if (m_block.m_pParentDoc == nullptr) return std::string();
    const std::string& sPath = m_block.m_pParentDoc->FilePath();
    if (sPath.empty()) return std::string();
    const size_t nSlash = sPath.rfind('/');
    if (nSlash == std::string::npos) return ".";
    return nSlash == 0 ? "/" : sPath.substr(0, nSlash);
}

void BlockScriptHost::Message(unsigned nLine, unsigned nColumn, const char* pText) { ::Message(nLine, nColumn, pText); }
