#include "Network.h"

#include <cstdio>
#include <cstring>
#include <istream>
#include <set>
#include <streambuf>

#include "model/BlockPath.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CheckReport.h"
#include "InputFile.h"
#include "LoadFailure.h"
#include "model/CoreHooks.h"

namespace {

// Blocks that reported at least one error during the compile.
std::set<const CBlockUnit*> s_sTalked;

// The compiler names only the block; its path tells apart blocks of the same
// name in different subsystems. A warning leaves the block's faults unsaid.
void PrintCompileMessage(const CBlockUnit& block, unsigned nLine, unsigned nColumn, const char* pText)
{
    if (std::strncmp(pText, "Warning:", 8) != 0) s_sTalked.insert(&block);
    std::string sText(pText);
    if (!sText.empty() && sText.back() == '\n') sText.pop_back();
    std::fprintf(stderr, "%s:%u:%u: %s\n", BlockPath(block).c_str(), nLine, nColumn, sText.c_str());
}

// Everything the check refuses without a message, at every depth.
void ReportSilentFailures(const CModelDoc& doc)
{
    for (const CheckFailure& failure : SilentCheckFailures(doc, s_sTalked)) {
        if (failure.sWhere.empty()) std::fprintf(stderr, "%s\n", failure.sText.c_str());
        else std::fprintf(stderr, "%s: %s\n", failure.sWhere.c_str(), failure.sText.c_str());
    }
}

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
    const FileResult loaded = doc.Load(&file);
    if (loaded.Ok()) {
        doc.SetFilePath(pPath);
        return true;
    }
    std::fprintf(stderr, "corvane-sim: %s\n", CannotOpen(pPath, loaded.sWhy).sWhy.c_str());
    std::string sDetail = ExplainLoadFailure(loaded.sWhy, sBytes, buffer.Consumed());
    if (!sDetail.empty()) std::fprintf(stderr, "corvane-sim: '%s': %s\n", pPath, sDetail.c_str());
    return false;
}

bool CompileAndCheck(CModelDoc& doc)
{
    s_sTalked.clear();
    auto pPassOn = g_hooks.AddBlockMessage;
    g_hooks.AddBlockMessage = PrintCompileMessage;
    g_hooks.ClearMessages();
    const bool bOk = doc.Prepare() == CModelDoc::Failed::kNone;
    g_hooks.AddBlockMessage = pPassOn;
    if (!bOk) ReportSilentFailures(doc);
    return bOk;
}

const char* BlockTypeName(unsigned nType)
{
    static const char* const kNames[] = {"Function", "Subsystem", "Text", "Input", "Output"};
    return nType < 5 ? kNames[nType] : "?";
}
