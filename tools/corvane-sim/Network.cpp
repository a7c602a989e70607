#include "Network.h"

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <set>
#include <streambuf>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/CheckReport.h"
#include "model/Compiler.h"
#include "InputFile.h"
#include "LoadFailure.h"
#include "model/CoreHooks.h"

namespace {

// Blocks that reported at least one message during the compile.
std::set<const CBlockUnit*> s_sTalked;

// The compiler names only the block; its path tells apart blocks of the same
// name in different subsystems.
void PrintCompileMessage(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText)
{
    s_sTalked.insert(g_pBlock);
    std::string sText(pText);
    if (!sText.empty() && sText.back() == '\n') sText.pop_back();
    std::string sBlock = g_pBlock != nullptr ? BlockPath(*g_pBlock) : pBlock;
    std::fprintf(stderr, "%s:%u:%u: %s\n", sBlock.c_str(), nLine, nColumn, sText.c_str());
}

// Everything the check refuses without a message, at every depth.
void ReportSilentFailures(const CModelDoc& doc)
{
    for (const CheckFailure& failure : SilentCheckFailures(doc, s_sTalked)) {
        if (failure.sWhere.empty()) std::fprintf(stderr, "%s\n", failure.sText.c_str());
        else std::fprintf(stderr, "%s: %s\n", failure.sWhere.c_str(), failure.sText.c_str());
    }
}

CVariable* FindVariable(const CBlockUnit& block, const std::string& sName)
{
    for (const std::vector<CVariable*>* pList : {&block.m_vGlobal, &block.m_vInput, &block.m_vOutput})
        for (CVariable* pVar : *pList)
            if (pVar->m_sName == sName) return pVar;
    return nullptr;
}

// "Stage#3": the name and the place among the blocks of that name, 1 on up;
// 0 when the segment gives none.
void SplitSegment(const std::string& sSegment, std::string& sName, long& nPlace)
{
    sName = sSegment;
    nPlace = 0;
    size_t nHash = sSegment.rfind('#');
    if (nHash == std::string::npos || nHash + 1 == sSegment.size() || sSegment[nHash + 1] == '0') return;
    if (sSegment.find_first_not_of("0123456789", nHash + 1) != std::string::npos) return;
    sName = sSegment.substr(0, nHash);
    nPlace = std::strtol(sSegment.c_str() + nHash + 1, nullptr, 10);
}

// More than this many candidates are summed up.
const size_t kListedCandidates = 10;

std::string Ambiguous(const std::string& sName, const std::vector<const CBlockUnit*>& vFound)
{
    std::string sWhy = std::to_string(vFound.size()) + " blocks are named '" + sName + "'; write " + sName +
                       "#N for the N-th of them in the block list:";
    for (size_t i = 0; i < vFound.size() && i < kListedCandidates; i++) {
        const Rect& rc = vFound[i]->m_rcBlock;
        sWhy += "\n  " + sName + "#" + std::to_string(i + 1) + " at " + std::to_string(rc.x) + "," +
                std::to_string(rc.y);
    }
    if (vFound.size() > kListedCandidates)
        sWhy += "\n  ... and " + std::to_string(vFound.size() - kListedCandidates) + " more";
    return sWhy;
}

const CBlockUnit* FindBlock(const CModelDoc& doc, const std::string& sSegment, std::string& sWhy)
{
    std::string sName;
    long nPlace;
    SplitSegment(sSegment, sName, nPlace);
    std::vector<const CBlockUnit*> vFound;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst)
        if (pBlock->m_sName == sName) vFound.push_back(pBlock);
    if (nPlace == 0 && vFound.size() == 1) return vFound.front();
    if (nPlace > 0 && static_cast<size_t>(nPlace) <= vFound.size()) return vFound[nPlace - 1];
    if (nPlace == 0 && vFound.size() > 1) sWhy = Ambiguous(sName, vFound);
    else sWhy = "no block '" + sSegment + "'";
    return nullptr;
}

// Why the loader refused the file; it says so in a message box.
std::string s_sLoadError;
void NoteLoadError(const char* pText, const char*, unsigned) { s_sLoadError = pText; }

// Reads the bytes where they are: a model file may be large, and an
// istringstream would copy it.
struct InPlaceBuffer : std::streambuf {
    explicit InPlaceBuffer(std::string& sBytes) { setg(sBytes.data(), sBytes.data(), sBytes.data() + sBytes.size()); }
    size_t Consumed() const { return static_cast<size_t>(gptr() - eback()); }
};

}  // namespace

bool LoadNetwork(const char* pPath, CModelDoc& doc)
{
    std::string sBytes;
    if (!ReadInputFile(pPath, kMaxModelBytes, sBytes)) return false;
    InPlaceBuffer buffer(sBytes);
    std::istream file(&buffer);
    s_sLoadError.clear();
    auto pShowBox = g_hooks.MessageBox;
    g_hooks.MessageBox = NoteLoadError;
    const bool bLoaded = doc.Load(&file) != 0;
    g_hooks.MessageBox = pShowBox;
    if (bLoaded) {
        doc.SetFilePath(pPath);
        return true;
    }
    std::fprintf(stderr, "corvane-sim: cannot load '%s': %s\n", pPath, s_sLoadError.c_str());
    std::string sDetail = ExplainLoadFailure(s_sLoadError, sBytes, buffer.Consumed());
    if (!sDetail.empty()) std::fprintf(stderr, "corvane-sim: '%s': %s\n", pPath, sDetail.c_str());
    return false;
}

bool CompileAndCheck(CModelDoc& doc)
{
    s_sTalked.clear();
    auto pPassOn = g_hooks.AddMessage;
    g_hooks.AddMessage = PrintCompileMessage;
    g_hooks.ClearMessages();
    bool bOk = doc.Compile() != 0;
    doc.Update();
    bOk = doc.Check() != 0 && bOk;
    g_hooks.AddMessage = pPassOn;
    if (!bOk) ReportSilentFailures(doc);
    return bOk;
}

CVariable* FindProbe(const CModelDoc& doc, const std::string& sPath, std::string& sWhy)
{
    size_t nDot = sPath.rfind('.');
    if (nDot == std::string::npos) {
        sWhy = "no '.' before the variable name";
        return nullptr;
    }
    const CModelDoc* pDoc = &doc;
    const CBlockUnit* pBlock = nullptr;
    for (size_t nStart = 0;;) {
        size_t nSlash = sPath.find('/', nStart);
        bool bLast = nSlash == std::string::npos || nSlash > nDot;
        size_t nEnd = bLast ? nDot : nSlash;
        pBlock = FindBlock(*pDoc, sPath.substr(nStart, nEnd - nStart), sWhy);
        if (pBlock == nullptr) return nullptr;
        if (bLast) break;
        pDoc = pBlock->m_pSubDoc;
        if (pDoc == nullptr) {
            sWhy = "'" + pBlock->m_sName + "' is no subsystem";
            return nullptr;
        }
        nStart = nSlash + 1;
    }
    CVariable* pVar = FindVariable(*pBlock, sPath.substr(nDot + 1));
    if (pVar == nullptr) sWhy = "no variable '" + sPath.substr(nDot + 1) + "' in '" + pBlock->m_sName + "'";
    return pVar;
}

const char* BlockTypeName(unsigned nType)
{
    static const char* const kNames[] = {"Function", "Subsystem", "Text", "Input", "Output"};
    return nType < 5 ? kNames[nType] : "?";
}
