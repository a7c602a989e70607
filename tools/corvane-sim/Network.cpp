#include "Network.h"

#include <cstdio>
#include <istream>
#include <set>
#include <streambuf>
#include <vector>

#include "model/Compiler.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "InputFile.h"
#include "model/CoreHooks.h"

namespace {

// Blocks that reported at least one message during the compile.
std::set<const CBlockUnit*> s_sTalked;
void (*s_pPassOn)(const char*, unsigned, unsigned, const char*) = nullptr;

void NoteMessage(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText)
{
    s_sTalked.insert(g_pBlock);
    s_pPassOn(pBlock, nLine, nColumn, pText);
}

std::string Join(const std::string& sPath, const std::string& sName)
{
    return sPath.empty() ? sName : sPath + "/" + sName;
}

// A subsystem fails whenever something inside it does, which is named instead.
void ReportSilentFailures(const CModelDoc& doc, const std::string& sPath)
{
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        std::string sBlock = Join(sPath, pBlock->m_sName);
        if (pBlock->m_pSubDoc != nullptr) ReportSilentFailures(*pBlock->m_pSubDoc, sBlock);
        if (!pBlock->m_bError || pBlock->m_nType == BLOCK_SUBSYSTEM || s_sTalked.count(pBlock)) continue;
        for (const CVariable* pPort : pBlock->m_vInput) {
            if (pPort->m_pLink != nullptr) continue;
            std::fprintf(stderr, "%s: input '%s' is not connected\n", sBlock.c_str(), pPort->m_sName.c_str());
            break;
        }
    }
    int nLink = 0;
    for (const CLinkUnit* pLink : doc.m_lLinkLst) {
        if (pLink->m_bError)
            std::fprintf(stderr, "%s%slink %d is invalid\n", sPath.c_str(), sPath.empty() ? "" : ": ", nLink);
        nLink++;
    }
}

CVariable* FindVariable(const CBlockUnit& block, const std::string& sName)
{
    for (const std::vector<CVariable*>* pList : {&block.m_vGlobal, &block.m_vInput, &block.m_vOutput})
        for (CVariable* pVar : *pList)
            if (pVar->m_sName == sName) return pVar;
    return nullptr;
}

const CBlockUnit* FindBlock(const CModelDoc& doc, const std::string& sName)
{
    for (const CBlockUnit* pBlock : doc.m_lBlockLst)
        if (pBlock->m_sName == sName) return pBlock;
    return nullptr;
}

// Why the loader refused the file; it says so in a message box.
std::string s_sLoadError;
void NoteLoadError(const char* pText, const char*, unsigned) { s_sLoadError = pText; }

// Reads the bytes where they are: a model file may be large, and an
// istringstream would copy it.
struct InPlaceBuffer : std::streambuf {
    explicit InPlaceBuffer(std::string& sBytes) { setg(sBytes.data(), sBytes.data(), sBytes.data() + sBytes.size()); }
};

}  // namespace

bool LoadNetwork(const char* pPath, CModelDoc& doc)
{
    std::string sBytes;
    if (!ReadInputFile(pPath, kMaxModelBytes, sBytes)) return false;
    InPlaceBuffer buffer(sBytes);
    std::istream file(&buffer);
    // One line names the file and the reason.
    s_sLoadError.clear();
    auto pShowBox = g_hooks.MessageBox;
    g_hooks.MessageBox = NoteLoadError;
    const bool bLoaded = doc.Load(&file) != 0;
    g_hooks.MessageBox = pShowBox;
    if (bLoaded) return true;
    std::fprintf(stderr, "corvane-sim: cannot load '%s': %s\n", pPath, s_sLoadError.c_str());
    return false;
}

bool CompileAndCheck(CModelDoc& doc)
{
    s_sTalked.clear();
    s_pPassOn = g_hooks.AddMessage;
    g_hooks.AddMessage = NoteMessage;
    g_hooks.ClearMessages();
    bool bOk = doc.Compile() != 0;
    doc.Update();
    bOk = doc.Check() != 0 && bOk;
    g_hooks.AddMessage = s_pPassOn;
    if (!bOk) ReportSilentFailures(doc, "");
    return bOk;
}

CVariable* FindProbe(const CModelDoc& doc, const std::string& sPath)
{
    size_t nDot = sPath.rfind('.');
    if (nDot == std::string::npos) return nullptr;
    const CModelDoc* pDoc = &doc;
    const CBlockUnit* pBlock = nullptr;
    size_t nStart = 0;
    for (;;) {
        size_t nSlash = sPath.find('/', nStart);
        bool bLast = nSlash == std::string::npos || nSlash > nDot;
        size_t nEnd = bLast ? nDot : nSlash;
        if (pDoc == nullptr) return nullptr;
        pBlock = FindBlock(*pDoc, sPath.substr(nStart, nEnd - nStart));
        if (pBlock == nullptr) return nullptr;
        if (bLast) break;
        pDoc = pBlock->m_pSubDoc;
        nStart = nSlash + 1;
    }
    return FindVariable(*pBlock, sPath.substr(nDot + 1));
}

const char* BlockTypeName(unsigned nType)
{
    static const char* const kNames[] = {"Function", "Subsystem", "Text", "Input", "Output"};
    return nType < 5 ? kNames[nType] : "?";
}
