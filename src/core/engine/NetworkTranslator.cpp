/*
 * Turns a model's document tree into C source text in two walks. AddCells first visits every
 * document and gives each distinct variable value a slot in one flat array V, collecting its
 * initial value and probe path. Document then visits again and writes each document's cycle
 * function: links copy first, then blocks run, and subsystems recurse into their own functions.
 * Function blocks whose translated text matches share one emitted function. Failures found in the
 * second walk are only recorded in m_sWhy and checked at the end, so placeholder text written in
 * the meantime is thrown away. AppendNetwork resets all of this state, so one translator can
 * append several namespaced networks.
 */
#include "engine/NetworkTranslator.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/CheckReport.h"
#include "engine/CRuntime.h"
#include "engine/CText.h"
#include "engine/NativeStack.h"

namespace {

// Builds nested probe paths: Join("", "Sub#2") gives "Sub#2", and Join("Sub#2", "Gain") gives
// "Sub#2/Gain".
std::string Join(const std::string& sPath, const std::string& sName)
{
    return sPath.empty() ? sName : sPath + "/" + sName;
}

// A block's part of a probe path: its name, and its place among the blocks
// of that name in list order when it shares the name.
std::map<const CBlockUnit*, std::string> ProbeSegments(const CModelDoc& doc)
{
    // The first pass counts each name, so a name's suffix can depend on whether it repeats
    // anywhere in the list. For blocks A, B, A the segments are "A#1", "B", "A#2".
    std::map<std::string, int> mapCount;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) mapCount[pBlock->m_sName]++;
    std::map<std::string, int> mapSeen;
    std::map<const CBlockUnit*, std::string> mapSegments;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        int nPlace = ++mapSeen[pBlock->m_sName];
        mapSegments[pBlock] =
            mapCount[pBlock->m_sName] == 1 ? pBlock->m_sName : pBlock->m_sName + "#" + std::to_string(nPlace);
    }
    return mapSegments;
}

// Replaces whole names only.
std::string ReplaceAll(std::string sText, const std::string& sFrom, const std::string& sTo)
{
    auto isNamePart = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // A match counts only when the character before it is not a name character. The character
    // after is not checked, which lets "corvane_" catch every corvane_ function. For example,
    // ("a_cv_x + cv_x", "cv_x", "NS_cv_x") gives "a_cv_x + NS_cv_x".
    for (size_t nAt = sText.find(sFrom); nAt != std::string::npos; nAt = sText.find(sFrom, nAt)) {
        if (nAt > 0 && isNamePart(sText[nAt - 1])) {
            nAt += sFrom.size();
            continue;
        }
        sText.replace(nAt, sFrom.size(), sTo);
        // Skipping past the replacement keeps it from being found again when sTo contains sFrom,
        // as a namespaced name does.
        nAt += sTo.size();
    }
    return sText;
}

// Stands for a block's function name until blocks of one code share it;
// no script's name holds an @.
const char kFunctionMark[] = "@fn";

// Blocks a shared function's comment names before it says "...".
const int kListedPaths = 8;

// The origin goes through CCommentText because it lands inside the file's opening comment.
std::string Head(const std::string& sOrigin)
{
    std::string sFlags;
    for (size_t i = 0; i < kCFlagCount; i++) sFlags += std::string(" ") + kCFlags[i];
    return "/* " + CCommentText(sOrigin) +
           " as C, written by corvane-sim generate: every block's script and\n"
           "   every link, run as the simulator runs them. Build a program that writes\n"
           "   the CSV of corvane-sim run with\n"
           "     cc -O2" + sFlags + " -pthread -DCORVANE_MAIN THIS.c -o PROGRAM -lm\n"
           "   and run it as PROGRAM [--length S] [--step S] [PROBE...]; without\n"
           "   CORVANE_MAIN it is a library with the API at its end. */\n";
}

}  // namespace

bool NetworkTranslator::Translate(const CModelDoc& doc, const std::string& sOrigin, std::string& sSource,
                                  std::string& sWhy)
{
    sSource = FileHead(sOrigin);
    return AppendNetwork(doc, "", sSource, sWhy);
}

std::string NetworkTranslator::FileHead(const std::string& sOrigin) { return Head(sOrigin) + kCRuntimeHead + "\n"; }

bool NetworkTranslator::AppendNetwork(const CModelDoc& doc, const std::string& sNamespace, std::string& sSource,
                                      std::string& sWhy)
{
    // Every per-network table is reset, so a second AppendNetwork on the same translator starts
    // from empty cells, probes and names.
    m_cells.clear();
    m_mapProbePaths.clear();
    m_setProbePaths.clear();
    m_sInitial.clear();
    m_sProbes.clear();
    m_setNamesUsed.clear();
    m_mapShared.clear();
    m_vShared.clear();
    m_sNamespace = sNamespace;
    m_sWhy.clear();
    // All cells must exist before any code is written, because links in a parent document reach
    // into subsystem ports that the walk has not reached yet.
    AddCells(doc, "");
    std::string sDocuments;
    // The root name is reserved first, so a subsystem whose path reads "root" gets "cv_doc_root_2"
    // and the tail can keep calling NAMESPACEcv_doc_root.
    Document(doc, "", UniqueName(sNamespace + "cv_doc_root"), sDocuments);
    if (!m_sWhy.empty()) {
        sWhy = m_sWhy;
        return false;
    }
    // Block functions come before every document function because the documents call them.
    for (const SharedCode& code : m_vShared) {
        BlockTranslator::Script(*code.pBlock, code.sPaths, sSource);
        sSource += ReplaceAll(code.sText, kFunctionMark, code.sFunction);
    }
    sSource += sDocuments;
    // An empty initializer list is not valid C99, so a network with no cells still gets one 0.0.
    sSource += "static const double " + sNamespace + "cv_initial[] = {" + (m_sInitial.empty() ? "0.0" : m_sInitial) +
               "};\n\n";
    // The {NULL, 0} entry ends the table for code that walks it.
    sSource += "static const struct cv_probe " + sNamespace + "cv_probes[] = {\n" + m_sProbes + "    {NULL, 0}\n};\n\n";
    sSource += "#define " + sNamespace + "CV_LENGTH " + CDouble(doc.m_dSimLength) + "\n";
    sSource += "#define " + sNamespace + "CV_STEP " + CDouble(doc.m_dStepTime) + "\n";
    sSource += FrameBytesDefine(doc, sNamespace);
    // The runtime tail is namespaced here, so two networks in one file do not define the same
    // names.
    std::string sTail = kCRuntimeTail;
    for (const char* pName :
         {"corvane_", "cv_doc_root", "cv_initial", "cv_probes", "CV_LENGTH", "CV_STEP", "CV_FRAME_BYTES"})
        sTail = ReplaceAll(sTail, pName, sNamespace + pName);
    sSource += sTail;
    return true;
}

std::string NetworkTranslator::ProbePath(const CVariable* pVar) const
{
    auto found = m_mapProbePaths.find(pVar);
    return found != m_mapProbePaths.end() ? found->second : std::string();
}

// Every port and global gets its cell once: a subsystem's ports are those of
// its inner port blocks.
void NetworkTranslator::AddCells(const CModelDoc& doc, const std::string& sPath)
{
    // Cells are numbered in walk order: each block's globals, then inputs, then outputs, then its
    // subsystem. A block's cells therefore lie together when they are new.
    const std::map<const CBlockUnit*, std::string> mapSegments = ProbeSegments(doc);
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        const std::string sBlockPath = Join(sPath, mapSegments.at(pBlock));
        for (const std::vector<CVariable*>* pList : {&pBlock->m_vGlobal, &pBlock->m_vInput, &pBlock->m_vOutput})
            for (const CVariable* pVar : *pList) AddCell(pVar, sBlockPath);
        if (pBlock->m_pSubDoc != nullptr) AddCells(*pBlock->m_pSubDoc, sBlockPath);
    }
}

// A name shared by two variables of one block is found as the first.
void NetworkTranslator::AddCell(const CVariable* pVar, const std::string& sBlockPath)
{
    const std::string sPath = sBlockPath + "." + pVar->m_sName;
    // Cells are keyed by the address of the value, so variables that share one value share one
    // cell. The index is the table's size before insertion, which keeps indices dense and in step
    // with m_sInitial.
    auto added = m_cells.emplace(&pVar->m_dValue, CellName{static_cast<int>(m_cells.size()), pVar->m_sName});
    // Only a new cell adds an initial value, so position n of cv_initial is cell n.
    if (added.second) m_sInitial += (m_sInitial.empty() ? "" : ", ") + CDouble(pVar->m_dValue);
    if (!m_setProbePaths.insert(sPath).second) return;
    // Uses the index of whichever cell the value already had, so two probe paths may name one
    // cell.
    m_sProbes += "    {" + CString(sPath) + ", " + std::to_string(added.first->second.nIndex) + "},\n";
    m_mapProbePaths.emplace(pVar, sPath);
}

std::string NetworkTranslator::UniqueName(const std::string& sBase)
{
    std::string sName = sBase;
    // With "block_Gain" already taken, this gives "block_Gain_2", then "block_Gain_3".
    for (int n = 2; m_setNamesUsed.count(sName) != 0; n++) sName = sBase + "_" + std::to_string(n);
    m_setNamesUsed.insert(sName);
    return sName;
}

// Inner documents and blocks come first, so every function is defined
// before its caller.
std::string NetworkTranslator::Document(const CModelDoc& doc, const std::string& sPath, const std::string& sFunction,
                                        std::string& sOut)
{
    std::string sBody;
    Links(doc, sBody);
    // Blocks writes subsystem functions to sOut before this function is appended below, which is
    // what puts callees first.
    Blocks(doc, sPath, sBody, sOut);
    sOut += "/* The cycle of " + (sPath.empty() ? std::string("the root network") : CCommentText(sPath)) +
            ": links copy before blocks run, so every link adds one cycle of delay. */\n";
    sOut += "static int " + sFunction + "(struct cv_net *net, double time, double dtime)\n{\n";
    // The casts keep a cycle without links or blocks free of unused-variable warnings.
    sOut += "    double *const V = net->v;\n    (void)V; (void)time; (void)dtime;\n";
    sOut += sBody + "    return 1;\n}\n\n";
    return sFunction;
}

void NetworkTranslator::Links(const CModelDoc& doc, std::string& sBody)
{
    // The counter advances for skipped links too, so each comment number is the link's place in
    // the list.
    int nLink = 0;
    for (const CLinkUnit* pLink : doc.m_lLinkLst) {
        const std::string sComment = "    /* link " + std::to_string(++nLink) + " */\n";
        const CVariable* pStart = pLink->m_pPortStart;
        const CVariable* pEnd = pLink->m_pPortEnd;
        if (pStart == nullptr || pEnd == nullptr) continue;
        // Whichever end is the output is copied into the other. When both ends are outputs, the
        // start wins. When neither is, the cycle fails at run time instead of the translation
        // failing.
        if (pStart->m_nKind == VAR_OUTPUT) sBody += "    " + Cell(pEnd) + " = " + Cell(pStart) + ";" + sComment;
        else if (pEnd->m_nKind == VAR_OUTPUT) sBody += "    " + Cell(pStart) + " = " + Cell(pEnd) + ";" + sComment;
        else sBody += "    return 0; /* link " + std::to_string(nLink) + " joins no output */\n";
    }
}

void NetworkTranslator::Blocks(const CModelDoc& doc, const std::string& sPath, std::string& sBody, std::string& sOut)
{
    const std::map<const CBlockUnit*, std::string> mapSegments = ProbeSegments(doc);
    std::vector<FunctionRun> vRun;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        const std::string sBlockPath = Join(sPath, mapSegments.at(pBlock));
        // Any other kind of block ends the pending run first, so list order is kept.
        if (pBlock->m_nType != BLOCK_FUNCTION) FlushRun(vRun, sBody);
        switch (pBlock->m_nType) {
        case BLOCK_FUNCTION: {
            if (pBlock->m_pTime == nullptr || pBlock->m_pDTime == nullptr || pBlock->m_vGlobal.empty()) {
                m_sWhy = "block '" + sBlockPath + "' is not compiled";
                return;
            }
            // The block's code addresses its variables relative to this base, the cell of its
            // first global.
            const int nBase = m_cells.at(&pBlock->m_vGlobal.front()->m_dValue).nIndex;
            FunctionRun block{BlockFunction(*pBlock, nBase, sBlockPath), nBase, pBlock};
            // A run holds only consecutive blocks that share one function.
            if (!vRun.empty() && vRun.back().sFunction != block.sFunction) FlushRun(vRun, sBody);
            vRun.push_back(block);
            break;
        }
        case BLOCK_INPUT:
        case BLOCK_OUTPUT:
            if (pBlock->m_vInput.empty() || pBlock->m_vOutput.empty()) {
                m_sWhy = "port block '" + sBlockPath + "' has no port";
                return;
            }
            // A port block copies its inner-side input cell into its output cell each cycle.
            sBody += "    " + Cell(pBlock->m_vOutput.front()) + " = " + Cell(pBlock->m_vInput.front()) + ";\n";
            break;
        case BLOCK_SUBSYSTEM: {
            const std::string sFunction = UniqueName(m_sNamespace + "cv_doc_" + CIdentifier(sBlockPath));
            Document(*pBlock->m_pSubDoc, sBlockPath, sFunction, sOut);
            // A subsystem whose cycle returns 0 stops the parent's cycle too.
            sBody += "    if (!" + sFunction + "(net, time, dtime)) return 0;\n";
            break;
        }
        default:
            break;
        }
    }
    // Emits the run of function blocks that ends the list.
    FlushRun(vRun, sBody);
}

// One block is called as it is; blocks that follow each other in the list
// and share their code are called in a loop over a table of them, which
// keeps a large network's code small.
void NetworkTranslator::FlushRun(std::vector<FunctionRun>& vRun, std::string& sBody)
{
    // A single block is called directly with V + base, so its code sees its own cells from offset
    // 0.
    if (vRun.size() == 1) {
        const FunctionRun& block = vRun.front();
        sBody += "    " + Cell(block.pBlock->m_pTime) + " = time;\n    " + Cell(block.pBlock->m_pDTime) + " = dtime;\n";
        sBody += "    if (!" + block.sFunction + "(net, V + " + std::to_string(block.nBase) + ", " +
                 CString(BlockPath(*block.pBlock)) + ")) return 0;\n";
    } else if (vRun.size() > 1) {
        // Each row holds the block's base, its TIME and DTIME cells, and its path.
        sBody += "    {\n        static const struct cv_block run[] = {\n";
        for (const FunctionRun& block : vRun)
            sBody += "            {" + std::to_string(block.nBase) + ", " + std::to_string(IndexOf(block.pBlock->m_pTime)) +
                     ", " + std::to_string(IndexOf(block.pBlock->m_pDTime)) + ", " + CString(BlockPath(*block.pBlock)) +
                     "},\n";
        sBody += "        };\n        const struct cv_block *b;\n";
        sBody += "        for (b = run; b < run + " + std::to_string(vRun.size()) + "; b++) {\n";
        // Where TIME and DTIME lie alike in every block, the compiler sees
        // which values their stores reach.
        const FunctionRun& first = vRun.front();
        // With base 10, TIME at 13 and DTIME at 14, the offsets are 3 and 4. A second block at
        // base 20 is alike only if its TIME is at 23 and its DTIME at 24.
        const int nTime = IndexOf(first.pBlock->m_pTime) - first.nBase;
        const int nDTime = IndexOf(first.pBlock->m_pDTime) - first.nBase;
        bool bAlike = true;
        for (const FunctionRun& block : vRun)
            bAlike = bAlike && IndexOf(block.pBlock->m_pTime) == block.nBase + nTime &&
                     IndexOf(block.pBlock->m_pDTime) == block.nBase + nDTime;
        const std::string sTime = std::to_string(nTime), sDTime = std::to_string(nDTime);
        if (bAlike)
            sBody += "            V[b->base + " + sTime + "] = time;\n            V[b->base + " + sDTime + "] = dtime;\n";
        else
            sBody += "            V[b->time] = time;\n            V[b->dtime] = dtime;\n";
        sBody += "            if (!" + vRun.front().sFunction + "(net, V + b->base, b->path)) return 0;\n        }\n    }\n";
    }
    // Emptied so the next run starts afresh.
    vRun.clear();
}

// Blocks whose code reads alike share its functions.
std::string NetworkTranslator::BlockFunction(const CBlockUnit& block, int nBase, const std::string& sPath)
{
    std::string sText, sWhy;
    // The block is translated under the mark, not a real name, so blocks with equal code give
    // equal text. On failure, the mark returned is never emitted because m_sWhy fails the network.
    if (!BlockTranslator(m_cells).Translate(block, nBase, kFunctionMark, sText, sWhy)) {
        m_sWhy = "block '" + sPath + "': " + sWhy;
        return kFunctionMark;
    }
    auto found = m_mapShared.find(sText);
    if (found != m_mapShared.end()) {
        SharedCode& code = m_vShared[found->second];
        // Starting from "Block X" with count 1, blocks 2 through 8 append their paths, the 9th
        // appends ", ...", and later blocks add nothing.
        code.sPaths += (++code.nBlocks <= kListedPaths ? ", " + sPath : code.nBlocks == kListedPaths + 1 ? ", ..." : "");
        return code.sFunction;
    }
    // The shared function is named after the first block that needs it.
    const std::string sFunction = UniqueName(m_sNamespace + "block_" + CIdentifier(sPath));
    // The map stores the index the new entry takes in m_vShared.
    m_mapShared.emplace(sText, m_vShared.size());
    m_vShared.push_back(SharedCode{sFunction, sText, &block, "Block " + sPath, 1});
    return sFunction;
}

int NetworkTranslator::IndexOf(const CVariable* pVar)
{
    auto found = m_cells.find(&pVar->m_dValue);
    if (found != m_cells.end()) return found->second.nIndex;
    // Index 0 is a placeholder. This overwrites any earlier reason, and the text is discarded
    // because AppendNetwork fails.
    m_sWhy = "a link or block reaches the variable '" + pVar->m_sName + "' of no block";
    return 0;
}

std::string NetworkTranslator::Cell(const CVariable* pVar)
{
    const std::string sPath = ProbePath(pVar);
    // CCommentText keeps a name from closing the comment around it.
    return "V[" + std::to_string(IndexOf(pVar)) + "]/*" + CCommentText(sPath.empty() ? pVar->m_sName : sPath) + "*/";
}
