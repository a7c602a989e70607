// corvane-sim info|check MODEL.crv: the network as a tree, or its check and
// where its includes came from.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"
#include "model/CBlockUnit.h"
#include "model/BlockPath.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"
#include "Network.h"

namespace {

// Names and comments may hold line breaks and any byte.
std::string Quoted(const std::string& sText)
{
    std::string sOut = "\"";
    // Reading bytes as unsigned char keeps those above 0x7f positive, so they pass through as they
    // are, while other control bytes become \xNN escapes; a tab prints as \x09.
    for (unsigned char c : sText) {
        if (c == '"' || c == '\\') {
            sOut += '\\';
            sOut += static_cast<char>(c);
        } else if (c == '\n') {
            sOut += "\\n";
        } else if (c == '\r') {
            sOut += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            char szHex[8];
            std::snprintf(szHex, sizeof szHex, "\\x%02x", c);
            sOut += szHex;
        } else {
            sOut += static_cast<char>(c);
        }
    }
    return sOut + "\"";
}

void PrintParameters(const CModelDoc& doc, const std::string& sIndent)
{
    static const char* const kLoads[] = {"100 %", "75 %", "50 %", "25 %"};
    // A load outside 0 to 3 prints as 100 %, the same text as the first entry.
    int nLoad = doc.m_nCpuLoad;
    std::printf("%sdocument: %s, sleep %d ms, load %s, length %g s, step %g s, view %d,%d %dx%d, scroll %d,%d\n",
                sIndent.c_str(), doc.m_nSimMode == 0 ? "real-time" : "fixed-step", doc.m_nSleepTime.Get(),
                nLoad >= 0 && nLoad < 4 ? kLoads[nLoad] : "100 %", doc.m_dSimLength.Get(), doc.m_dStepTime.Get(),
                doc.m_rcView.x, doc.m_rcView.y, doc.m_rcView.width, doc.m_rcView.height, doc.m_nScrollX,
                doc.m_nScrollY);
}

void PrintPorts(const char* pLabel, const std::vector<CVariable*>& vPorts, const std::string& sIndent)
{
    if (vPorts.empty()) return;
    std::printf("%s%s:", sIndent.c_str(), pLabel);
    for (const CVariable* pPort : vPorts) std::printf(" %s", pPort->m_sName.c_str());
    std::printf("\n");
}

// "input Gain.u" for a port of a block of this document.
std::string PortName(const CModelDoc& doc, const CVariable* pPort)
{
    // Finds the owning block by scanning every block's inputs and outputs for this exact pointer;
    // a port found in no block of this document gets only its bare name.
    std::string sKind = pPort->m_nKind == VAR_OUTPUT ? "output " : "input ";
    for (const CBlockUnit* pBlock : doc.m_lBlockLst)
        for (const std::vector<CVariable*>* pList : {&pBlock->m_vInput, &pBlock->m_vOutput})
            for (const CVariable* pVar : *pList)
                if (pVar == pPort) return sKind + pBlock->m_sName + "." + pPort->m_sName;
    return sKind + pPort->m_sName;
}

int IndexOf(const CModelDoc& doc, const CLinkUnit* pLink)
{
    // The link's position in m_lLinkLst, which is the number PrintDocument prints it under; -1
    // when this document does not hold it.
    int n = 0;
    for (const CLinkUnit* pOther : doc.m_lLinkLst) {
        if (pOther == pLink) return n;
        n++;
    }
    return -1;
}

std::string EndName(const CModelDoc& doc, const CVariable* pPort, const CLinkUnit* pOn)
{
    std::string sEnd;
    // An end attached to another link names that link's index before its port; an end with no port
    // prints as "free".
    if (pOn != nullptr) sEnd = "link " + std::to_string(IndexOf(doc, pOn)) + ", ";
    return sEnd + (pPort != nullptr ? PortName(doc, pPort) : "free");
}

void PrintDocument(const CModelDoc& doc, const std::string& sIndent)
{
    PrintParameters(doc, sIndent);
    // Blocks and links print two spaces in, their ports and subdocuments two more, so each nesting
    // level adds indentation under its block.
    std::string sInner = sIndent + "  ";
    int n = 0;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        const Rect& rc = pBlock->m_rcBlock;
        std::printf("%sblock %d: %s %s at %d,%d size %dx%d\n", sInner.c_str(), n++, BlockTypeName(pBlock->m_nType),
                    Quoted(pBlock->m_sName).c_str(), rc.x, rc.y, rc.width, rc.height);
        PrintPorts("inputs", pBlock->m_vInput, sInner + "  ");
        PrintPorts("outputs", pBlock->m_vOutput, sInner + "  ");
        if (pBlock->m_pSubDoc != nullptr) PrintDocument(*pBlock->m_pSubDoc, sInner + "  ");
    }
    n = 0;
    for (const CLinkUnit* pLink : doc.m_lLinkLst) {
        std::printf("%slink %d:", sInner.c_str(), n++);
        for (const Point& pt : pLink->m_vPoint) std::printf(" (%d,%d)", pt.x, pt.y);
        std::printf("\n%s  start: %s\n", sInner.c_str(), EndName(doc, pLink->m_pPortStart, pLink->m_pLinkStart).c_str());
        std::printf("%s  end: %s\n", sInner.c_str(), EndName(doc, pLink->m_pPortEnd, pLink->m_pLinkEnd).c_str());
    }
}

int ModelFileArgument(int argc, const char* pCommand)
{
    // Returns 0 for exactly one argument, so the caller's if passes any nonzero status straight
    // out.
    if (argc == 1) return kExitOk;
    std::fprintf(stderr, "usage: corvane-sim %s MODEL.crv\n", pCommand);
    return kExitUsage;
}

// The file as the search found it, made absolute so it reads the same from
// any folder; as found when it has gone since.
std::string AbsolutePath(const char* pPath)
{
    char szReal[PATH_MAX];
    return realpath(pPath, szReal) != nullptr ? std::string(szReal) : std::string(pPath);
}

// An include read by a block's script. The block is named once its compile
// is over: a script's module, which names it, mostly follows its includes.
struct IncludeRead {
    const CBlockUnit* pBlock;
    std::string sName;
    std::string sPath;
};
// Filled by NoteInclude only while check --includes compiles, then printed once the compile has
// given every block its name.
std::vector<IncludeRead> s_vIncludesRead;

void NoteInclude(const CBlockUnit& block, const char* pName, const char* pPath)
{
    // Only a pointer to the block is kept; it stays valid because the document lives in
    // RunCheckCommand until after PrintIncludesRead.
    s_vIncludesRead.push_back(IncludeRead{&block, pName, AbsolutePath(pPath)});
}

void PrintIncludesRead()
{
    for (const IncludeRead& read : s_vIncludesRead)
        std::printf("%s: include %s -> %s\n", BlockPath(*read.pBlock).c_str(), Quoted(read.sName).c_str(),
                    read.sPath.c_str());
}

}  // namespace

int RunInfoCommand(int argc, char** argv)
{
    if (int nStatus = ModelFileArgument(argc, "info")) return nStatus;
    CModelDoc doc;
    if (!LoadNetwork(argv[0], doc)) return kExitLoadError;
    // Ports exist only after a compile; link ends only after an update.
    doc.Compile();
    doc.Update();
    PrintDocument(doc, "");
    return kExitOk;
}

int RunCheckCommand(int argc, char** argv)
{
    // --includes is accepted only as the single argument after the model file.
    const bool bIncludes = argc == 2 && std::strcmp(argv[1], "--includes") == 0;
    if (argc != 1 && !bIncludes) {
        std::fprintf(stderr, "usage: corvane-sim check MODEL.crv [--includes]\n");
        return kExitUsage;
    }
    CModelDoc doc;
    if (!LoadNetwork(argv[0], doc)) return kExitLoadError;
    // The previous hook is restored after the check, so only this compile records its includes.
    auto pQuiet = g_hooks.IncludeRead;
    if (bIncludes) g_hooks.IncludeRead = NoteInclude;
    const bool bOk = CompileAndCheck(doc);
    g_hooks.IncludeRead = pQuiet;
    // Printed whether or not the check passed, so a failed check still lists what was read;
    // without --includes the list is empty.
    PrintIncludesRead();
    return bOk ? kExitOk : kExitCompileError;
}
