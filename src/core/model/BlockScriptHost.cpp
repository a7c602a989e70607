/*
 * Connects the script compiler to one block. Each ScriptHost call reads or changes the block's
 * variable lists, module body and function library. Messages go out through g_hooks under the
 * block, with the simulated time added when the host was made for a run. Includes are read through
 * the parent document's include source when there is one.
 */
#include "model/BlockScriptHost.h"

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"
#include "model/NumberText.h"
#include "script/IncludeSource.h"

namespace {

// "Error: Variable 'x' not defined.\n" run at 0.25 s becomes "Error: Variable
// 'x' not defined at simulated time 0.25 s.\n".
std::string SaidWhen(const char* pText, double dTime)
{
    std::string sText(pText);
    // A trailing newline and then a trailing period are dropped, and both are written back after
    // the time.
    if (!sText.empty() && sText.back() == '\n') sText.pop_back();
    if (!sText.empty() && sText.back() == '.') sText.pop_back();
    sText += " at simulated time ";
    AppendShortest(sText, dTime);
    sText += " s.\n";
    return sText;
}

}  // namespace

bool BlockScriptHost::NameTaken(const char* pName) const { return m_block.GetVariable(pName) != nullptr; }

void BlockScriptHost::AddModuleInput(const char* pName) { m_block.AddInput(new CVariable(pName)); }

void BlockScriptHost::AddModuleOutput(const char* pName) { m_block.AddOutput(new CVariable(pName)); }

void BlockScriptHost::AddGlobal(const char* pName) { m_block.AddGlobal(new CVariable(pName)); }

bool BlockScriptHost::SetPortColor(const char* pName, int nColor)
{
    CVariable* pVar = m_block.GetVariable(pName);
    if (pVar == nullptr) return false;
    // The top byte is forced to 0xFF, whatever the script passed there.
    pVar->m_nColor = static_cast<uint32_t>(nColor) | 0xFF000000u;
    return true;
}

bool BlockScriptHost::SetModule(const char* pName, stmt* pBody)
{
    // Only the first module body is stored; a later one is refused and not kept by the block.
    if (m_block.m_pStmt != nullptr) return false;
    m_block.m_sName = pName;
    m_block.m_pStmt = pBody;
    return true;
}

void BlockScriptHost::SetFunction(const char* pName, stmt* pDefinition) { m_block.AddLibrary(pName, pDefinition); }

const stmt* BlockScriptHost::GetFunction(const char* pName) const { return m_block.GetLibrary(pName); }

const stmt* BlockScriptHost::ModuleBody() const { return m_block.m_pStmt; }

size_t BlockScriptHost::FunctionCount() const { return m_block.m_vLibrary.size(); }

const stmt* BlockScriptHost::FunctionDefinition(size_t nIndex) const { return m_block.m_vLibrary[nIndex].m_pBody; }

int BlockScriptHost::FindFunction(int nSym) const { return m_block.FindLibrary(nSym); }

double* BlockScriptHost::FindCell(int nSym) const
{
    CVariable* pVar = m_block.FindStatic(nSym);
    // The returned cell is the variable's own value, not a copy.
    return pVar != nullptr ? &pVar->m_dValue : nullptr;
}

std::string BlockScriptHost::ModelFolder() const
{
    if (m_block.m_pParentDoc == nullptr) return std::string();
    const std::string& sPath = m_block.m_pParentDoc->FilePath();
    if (sPath.empty()) return std::string();
    const size_t nSlash = sPath.rfind('/');
    // A path without a slash lies in the current folder, and one whose only slash comes first lies
    // in the root: "/m.mdl" gives "/".
    if (nSlash == std::string::npos) return ".";
    return nSlash == 0 ? "/" : sPath.substr(0, nSlash);
}

void BlockScriptHost::IncludeRead(const char* pName, const char* pPath) { g_hooks.IncludeRead(m_block, pName, pPath); }

FileRead BlockScriptHost::ReadInclude(const char* pName, std::size_t nMaxBytes, std::string& sText, std::string& sPath)
{
    IncludeSource* pIncludes = m_block.m_pParentDoc != nullptr ? m_block.m_pParentDoc->Includes() : nullptr;
    // Without a parent document, or one without an include source, the base ScriptHost reads the
    // include.
    if (pIncludes == nullptr) return ScriptHost::ReadInclude(pName, nMaxBytes, sText, sPath);
    return pIncludes->Read(pName, nMaxBytes, sText, sPath);
}

void BlockScriptHost::Message(unsigned nLine, unsigned nColumn, const char* pText)
{
    if (!m_bRun) {
        g_hooks.AddBlockMessage(m_block, nLine, nColumn, pText);
        return;
    }
    g_hooks.AddBlockMessage(m_block, nLine, nColumn, SaidWhen(pText, m_dRunTime).c_str());
}
