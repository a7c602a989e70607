/*
 * Translates a model into C source. The output holds a head comment with build instructions, the
 * runtime, one function per distinct block script, one cycle function per document, and tables of
 * initial values, path nodes, variables and text that the API at the end uses to probe variables
 * and name failed blocks. AppendNetwork first walks the model and gives every variable's value a
 * cell index (AddNodes). It then writes the document functions, innermost first, while collecting
 * the shared block code (Document). Only when no step has recorded an error in m_sWhy does it
 * append the shared functions, the tables and a runtime tail whose global names carry the
 * namespace prefix.
 */
#include "native/NetworkTranslator.h"

#include <cctype>
#include <cmath>

#include "model/BlockPath.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "native/CRuntime.h"
#include "native/CText.h"
#include "native/NativeStack.h"

namespace {

// Replaces whole names only.
std::string ReplaceAll(std::string sText, const std::string& sFrom, const std::string& sTo)
{
    // Only the character before a match is checked. For example, with prefix "a_", "corvane_run"
    // becomes "a_corvane_run", but "mycorvane_run" stays as it is.
    auto isNamePart = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t nAt = sText.find(sFrom); nAt != std::string::npos; nAt = sText.find(sFrom, nAt)) {
        if (nAt > 0 && isNamePart(sText[nAt - 1])) {
            nAt += sFrom.size();
            continue;
        }
        sText.replace(nAt, sFrom.size(), sTo);
        // Skipping past the inserted text keeps a replacement that itself contains sFrom, as a
        // prefixed name does, from being matched again.
        nAt += sTo.size();
    }
    return sText;
}

// Stands for a block's function name until blocks of one code share it;
// no script's name holds an @.
const char kFunctionMark[] = "@fn";

// Blocks a shared function's comment names before it says "...".
const int kListedBlocks = 8;

std::string Head(const std::string& sOrigin)
{
    std::string sFlags;
    // Each flag gets a leading space, so the build line in the comment carries the same flags as
    // kCFlags.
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
    // A single network gets the empty namespace, so its names stay unprefixed.
    sSource = FileHead(sOrigin);
    return AppendNetwork(doc, "", sSource, sWhy);
}

std::string NetworkTranslator::FileHead(const std::string& sOrigin)
{
    return Head(sOrigin) + kCRuntimeHead + kFixedStepClockText + "\n";
}

bool NetworkTranslator::AppendNetwork(const CModelDoc& doc, const std::string& sNamespace, std::string& sSource,
                                      std::string& sWhy)
{
    // All per-network state is reset here. The text pool is reset in NodeTable instead.
    m_cells.clear();
    m_sInitial.clear();
    m_vNodes.clear();
    m_mapBlockNodes.clear();
    m_vVars.clear();
    m_mapVarRuns.clear();
    m_mapVariableNodes.clear();
    m_mapVariableBlocks.clear();
    m_nDocuments = 0;
    m_mapShared.clear();
    m_vShared.clear();
    m_sNamespace = sNamespace;
    m_sWhy.clear();
    // AddNodes must come first: Document and the helpers it calls look up cells through m_cells
    // and m_mapBlockNodes, which only this walk fills. The root's parent is -1.
    AddNodes(doc, -1);
    std::string sDocuments;
    Document(doc, "the root network", sNamespace + "cv_doc_root", sDocuments);
    // Helpers record an error in m_sWhy and keep going, so it is checked once after the whole
    // walk; on failure nothing from this network is appended to sSource.
    if (!m_sWhy.empty()) {
        sWhy = m_sWhy;
        return false;
    }
    // Shared functions go before the document functions that call them. Their text still holds
    // kFunctionMark in place of the name, and each one gets its final name here.
    for (const SharedCode& code : m_vShared) {
        BlockTranslator::Script(*code.pBlock, code.sBlocks, sSource);
        sSource += ReplaceAll(code.sText, kFunctionMark, code.sFunction);
    }
    sSource += sDocuments;
    sSource += InitialTable();
    sSource += NodeTable();
    sSource += "#define " + sNamespace + "CV_LENGTH " + CDouble(doc.m_dSimLength) + "\n";
    sSource += "#define " + sNamespace + "CV_STEP " + CDouble(doc.m_dStepTime) + "\n";
    sSource += FrameBytesDefine(doc, sNamespace);
    std::string sTail = kCRuntimeTail;
    // Every tail name that begins with "corvane_" gets the prefix, as do the listed table and
    // macro names, so they match the definitions written above.
    for (const char* pName :
         {"corvane_", "cv_doc_root", "cv_initial", "cv_nodes", "cv_vars", "cv_text", "CV_CELLS", "CV_LENGTH", "CV_STEP",
          "CV_FRAME_BYTES"})
        sTail = ReplaceAll(sTail, pName, sNamespace + pName);
    sSource += sTail;
    return true;
}

std::string NetworkTranslator::ProbePath(const CVariable* pVar) const
{
    auto found = m_mapVariableNodes.find(pVar);
    if (found == m_mapVariableNodes.end()) return std::string();
    // Parts are gathered from the variable up through its blocks and then joined in reverse. For
    // example, root block text "Sub", inner block "/Gain" and variable ".k" give "Sub/Gain.k". A
    // variable whose name an earlier variable of its block already took has no entry, so it yields
    // an empty path.
    std::vector<const std::string*> vParts{&found->second.sText};
    for (int nNode = found->second.nBlock; nNode >= 0; nNode = m_vNodes[static_cast<size_t>(nNode)].nParent)
        vParts.push_back(&m_vNodes[static_cast<size_t>(nNode)].sText);
    std::string sPath;
    for (auto it = vParts.rbegin(); it != vParts.rend(); ++it) sPath += **it;
    return sPath;
}

// Every block gets its entry, then its variables, then the blocks inside it;
// every port and global its cell, once: a subsystem's ports are those of its
// inner port blocks.
void NetworkTranslator::AddNodes(const CModelDoc& doc, int nParent)
{
    // There is one segment per block in list order. nIndex advances before the text-block skip, so
    // segments stay matched to their blocks.
    const std::vector<std::string> vSegments = PathSegments(doc);
    size_t nIndex = 0;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        const std::string& sSegment = vSegments[nIndex++];
        // A comment has no variable to find.
        if (pBlock->m_nType == BLOCK_TEXT) continue;
        // A block's number is its position in m_vNodes. Parents are pushed before their children,
        // so a parent's number is always lower.
        const int nBlock = static_cast<int>(m_vNodes.size());
        // Top-level parts have no slash and inner parts begin with one, so joining the parts of a
        // chain forms the path.
        m_vNodes.push_back(PathNode{nParent, (nParent < 0 ? "" : "/") + sSegment, 0, 0, 0});
        m_mapBlockNodes.emplace(pBlock, nBlock);
        std::unordered_set<std::string> setNames;
        std::vector<VarName> vNames;
        // This order (globals, inputs, outputs) decides cell numbering and which variable keeps a
        // name two of them share.
        for (const std::vector<CVariable*>* pList : {&pBlock->m_vGlobal, &pBlock->m_vInput, &pBlock->m_vOutput})
            for (const CVariable* pVar : *pList) AddVariable(pVar, nBlock, setNames, vNames);
        // This must run before the recursion: inner blocks push onto m_vNodes, which could move
        // the node that back() refers to.
        AddVarRun(m_vNodes.back(), vNames);
        if (pBlock->m_pSubDoc != nullptr) AddNodes(*pBlock->m_pSubDoc, nBlock);
    }
}

// A name shared by two variables of one block is found as the first. The
// cells start as calloc leaves them, so only other values are written out.
void NetworkTranslator::AddVariable(const CVariable* pVar, int nBlock, std::unordered_set<std::string>& setNames,
                                    std::vector<VarName>& vNames)
{
    // The index is the cell count before insertion. A variable whose m_dValue is an object already
    // seen keeps that earlier cell, and only the first sighting writes an initial row.
    const CellName cell{static_cast<int>(m_cells.size()), CCommentName(pVar->m_sName)};
    auto added = m_cells.emplace(&pVar->m_dValue, cell);
    const double dValue = pVar->m_dValue;
    // signbit catches -0.0, which compares equal to 0.0 but is not the +0.0 that calloc leaves.
    if (added.second && (dValue != 0.0 || std::signbit(dValue)))
        m_sInitial += "    {" + std::to_string(cell.nIndex) + ", " + CDouble(dValue) + "},\n";
    m_mapVariableBlocks.emplace(pVar, nBlock);
    // A repeated name still maps the variable to its block for comments, but it gets no probe
    // path.
    if (!setNames.insert(pVar->m_sName).second) return;
    const std::string sText = "." + EscapedName(pVar->m_sName);
    m_mapVariableNodes.emplace(pVar, ProbeName{nBlock, sText});
    // The offset comes from the stored cell, which for a shared value is the earlier index rather
    // than cell.nIndex.
    vNames.push_back(VarName{sText, added.first->second.nIndex});
}

// Finds the block's variables where another block put the same names at the
// same places, or else adds them.
void NetworkTranslator::AddVarRun(PathNode& node, const std::vector<VarName>& vNames)
{
    // Offsets are taken from the first variable's cell. For example, a block naming .u and .y at
    // cells 10 and 11 and another at 20 and 21 produce the same key, so the second reuses the
    // first's cv_vars rows with base 20. Blocks with no variables all share one empty run at base
    // 0.
    node.nBase = vNames.empty() ? 0 : vNames.front().nOffset;
    std::string sKey;
    for (const VarName& name : vNames)
        sKey += name.sText + '\0' + std::to_string(name.nOffset - node.nBase) + '\0';
    auto found = m_mapVarRuns.emplace(sKey, m_vVars.size());
    node.nFirstVar = found.first->second;
    node.nEndVar = node.nFirstVar + vNames.size();
    // When an earlier block made the same key, its rows are reused and nothing is added.
    if (!found.second) return;
    for (const VarName& name : vNames) m_vVars.push_back(VarName{name.sText, name.nOffset - node.nBase});
}

// The byte where the text starts in cv_text, which holds each text once.
size_t NetworkTranslator::TextOffset(const std::string& sText)
{
    // Offsets count bytes including each text's terminating NUL. For example, "Sub" sits at 0 and
    // a following "/Gain" at 4.
    auto found = m_mapText.emplace(sText, m_nTextBytes);
    if (found.second) {
        // Each text is written as its own literal; C joins adjacent literals into one array, and a
        // final "" closes it.
        m_sText += "    " + CString(sText + '\0') + "\n";
        m_nTextBytes += sText.size() + 1;
    }
    return found.first->second;
}

std::string NetworkTranslator::NodeTable()
{
    // The pool restarts for each network, so offsets count from the start of this network's
    // cv_text.
    m_sText.clear();
    m_mapText.clear();
    m_nTextBytes = 0;
    std::string sNodes = "/* Every block by its part of the path, for corvane_probe and the messages\n"
                         "   of a failed block, with its variables: cv_vars[first] up to cv_vars[end],\n"
                         "   their cells counted from base. */\n"
                         "static const struct cv_node " + m_sNamespace + "cv_nodes[] = {\n";
    for (size_t i = 0; i < m_vNodes.size(); i++) {
        const PathNode& node = m_vNodes[i];
        // Blocks are named by their entry's number in calls and parents.
        sNodes += "    {" + std::to_string(node.nParent) + ", " + std::to_string(TextOffset(node.sText)) + ", " +
                  std::to_string(node.nBase) + ", " + std::to_string(node.nFirstVar) + ", " +
                  std::to_string(node.nEndVar) + "}, /* " + std::to_string(i) + " */\n";
    }
    std::string sVars = "static const struct cv_var " + m_sNamespace + "cv_vars[] = {\n";
    for (const VarName& name : m_vVars)
        sVars += "    {" + std::to_string(TextOffset(name.sText)) + ", " + std::to_string(name.nOffset) + "},\n";
    // Rows of -1 end both tables. The text array is written first, but it is filled by the
    // TextOffset calls in the two loops above.
    return "static const char " + m_sNamespace + "cv_text[] =\n" + m_sText + "    \"\";\n\n" + sNodes +
           "    {-1, -1, 0, 0, 0}\n};\n\n" + sVars + "    {-1, 0}\n};\n\n";
}

std::string NetworkTranslator::InitialTable() const
{
    // CV_CELLS is the number of distinct cells. Any cell without a row in cv_initial starts at
    // +0.0.
    return "#define " + m_sNamespace + "CV_CELLS " + std::to_string(m_cells.size()) +
           "\n/* The cells whose value does not start as +0.0. */\n"
           "static const struct cv_init " + m_sNamespace + "cv_initial[] = {\n" + m_sInitial + "    {-1, 0.0}\n};\n\n";
}

// A block as comments name it.
std::string NetworkTranslator::Label(int nBlock) const
{
    const std::string& sText = m_vNodes[static_cast<size_t>(nBlock)].sText;
    // A leading slash is dropped so an inner block reads as its bare name.
    const size_t nFrom = !sText.empty() && sText[0] == '/' ? 1 : 0;
    return CCommentName(sText.substr(nFrom, kCommentNameBytes + 1));
}

// Inner documents and blocks come first, so every function is defined
// before its caller.
void NetworkTranslator::Document(const CModelDoc& doc, const std::string& sWhat, const std::string& sFunction,
                                 std::string& sOut)
{
    std::string sBody;
    // Link copies go first in the body, so blocks read values copied in this cycle. Blocks writes
    // inner functions to sOut before this document's own function follows.
    Links(doc, sBody);
    Blocks(doc, sFunction, sBody, sOut);
    sOut += "/* " + sFunction + ", the cycle of " + sWhat +
            ": links copy before blocks run, so every link adds one cycle of delay. */\n";
    sOut += "static int " + sFunction + "(struct cv_net *net, double time, double dtime)\n{\n";
    // The casts keep the compiler quiet when the body uses none of these.
    sOut += "    double *const V = net->v;\n    (void)V; (void)time; (void)dtime;\n";
    sOut += sBody + "    return 1;\n}\n\n";
}

// The links copy in a loop over a table of them, so the cycle's code stays
// small however many there are; a link that joins no output ends the cycle
// where it stands in the list.
void NetworkTranslator::Links(const CModelDoc& doc, std::string& sBody)
{
    std::string sRows;
    size_t nRows = 0;
    int nLink = 0;
    for (const CLinkUnit* pLink : doc.m_lLinkLst) {
        // Counted before the skip, so the number in comments is the link's 1-based place in the
        // list.
        ++nLink;
        const CVariable* pStart = pLink->m_pPortStart;
        const CVariable* pEnd = pLink->m_pPortEnd;
        // A link with a missing end is left out.
        if (pStart == nullptr || pEnd == nullptr) continue;
        // Links already tabled still copy; from here on, every cycle of this document returns 0 at
        // this point.
        if (pStart->m_nKind != VAR_OUTPUT && pEnd->m_nKind != VAR_OUTPUT) {
            LinkLoop(sRows, nRows, sBody);
            sBody += "    return 0; /* link " + std::to_string(nLink) + " joins no output */\n";
            return;
        }
        // The output end is the source. When both ends are outputs, the start is the source.
        const bool bForward = pStart->m_nKind == VAR_OUTPUT;
        const CVariable* pFrom = bForward ? pStart : pEnd;
        const CVariable* pTo = bForward ? pEnd : pStart;
        sRows += "            {" + std::to_string(IndexOf(pTo)) + ", " + std::to_string(IndexOf(pFrom)) + "}, /* " +
                 std::to_string(nLink) + ": " + CellComment(pTo) + " = " + CellComment(pFrom) + " */\n";
        nRows++;
    }
    LinkLoop(sRows, nRows, sBody);
}

void NetworkTranslator::LinkLoop(const std::string& sRows, size_t nRows, std::string& sBody) const
{
    // No table is written for zero rows, since C does not accept an empty array initializer.
    if (nRows == 0) return;
    sBody += "    {\n        static const struct cv_link link[] = {\n" + sRows + "        };\n";
    sBody += "        const struct cv_link *l;\n";
    sBody += "        for (l = link; l < link + " + std::to_string(nRows) + "; l++) V[l->to] = V[l->from];\n    }\n";
}

// sFunction is the document's own function, named in the comments of what
// it calls.
void NetworkTranslator::Blocks(const CModelDoc& doc, const std::string& sFunction, std::string& sBody,
                               std::string& sOut)
{
    std::vector<FunctionRun> vRun;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        // Any other block ends the current run, so a table loop only joins adjacent function
        // blocks.
        if (pBlock->m_nType != BLOCK_FUNCTION) FlushRun(vRun, sBody);
        switch (pBlock->m_nType) {
        case BLOCK_FUNCTION: {
            // The error is recorded and this document stops. AppendNetwork then reports it.
            if (pBlock->m_pTime == nullptr || pBlock->m_pDTime == nullptr || pBlock->m_vGlobal.empty()) {
                m_sWhy = "block '" + BlockPath(*pBlock) + "' is not compiled";
                return;
            }
            // The block is translated relative to its first global's cell, so blocks with the same
            // layout can produce the same text.
            const int nBase = m_cells.at(&pBlock->m_vGlobal.front()->m_dValue).nIndex;
            const int nNode = m_mapBlockNodes.at(pBlock);
            FunctionRun block{BlockFunction(*pBlock, nBase, Label(nNode) + " in " + sFunction), nBase, nNode, pBlock};
            // A block with a different function ends the run before it.
            if (!vRun.empty() && vRun.back().sFunction != block.sFunction) FlushRun(vRun, sBody);
            vRun.push_back(block);
            break;
        }
        case BLOCK_INPUT:
        case BLOCK_OUTPUT:
            if (pBlock->m_vInput.empty() || pBlock->m_vOutput.empty()) {
                m_sWhy = "port block '" + BlockPath(*pBlock) + "' has no port";
                return;
            }
            // A port block copies input to output within the cycle, so unlike a link it adds no
            // delay.
            sBody += "    " + Cell(pBlock->m_vOutput.front()) + " = " + Cell(pBlock->m_vInput.front()) + ";\n";
            break;
        case BLOCK_SUBSYSTEM: {
            // Subsystem functions are numbered cv_doc1, cv_doc2 and so on in the order they are
            // met, depth first.
            const std::string sInner = m_sNamespace + "cv_doc" + std::to_string(++m_nDocuments);
            const std::string sWhat = "subsystem " + Label(m_mapBlockNodes.at(pBlock)) + " in " + sFunction;
            Document(*pBlock->m_pSubDoc, sWhat, sInner, sOut);
            // A failed subsystem fails the document that contains it.
            sBody += "    if (!" + sInner + "(net, time, dtime)) return 0;\n";
            break;
        }
        default:
            break;
        }
    }
    FlushRun(vRun, sBody);
}

// One block is called as it is; blocks that follow each other in the list
// and share their code are called in a loop over a table of them, which
// keeps a large network's code small.
void NetworkTranslator::FlushRun(std::vector<FunctionRun>& vRun, std::string& sBody)
{
    // A lone block gets its time stores and call written out directly. Its node number is passed
    // so a failure can name the block.
    if (vRun.size() == 1) {
        const FunctionRun& block = vRun.front();
        sBody += "    " + Cell(block.pBlock->m_pTime) + " = time;\n    " + Cell(block.pBlock->m_pDTime) + " = dtime;\n";
        sBody += "    if (!" + block.sFunction + "(net, V + " + std::to_string(block.nBase) + ", " +
                 std::to_string(block.nNode) + ")) return 0;\n";
    } else if (vRun.size() > 1) {
        sBody += "    {\n        static const struct cv_block run[] = {\n";
        for (const FunctionRun& block : vRun)
            sBody += "            {" + std::to_string(block.nBase) + ", " + std::to_string(IndexOf(block.pBlock->m_pTime)) +
                     ", " + std::to_string(IndexOf(block.pBlock->m_pDTime)) + ", " + std::to_string(block.nNode) +
                     "},\n";
        sBody += "        };\n        const struct cv_block *b;\n";
        sBody += "        for (b = run; b < run + " + std::to_string(vRun.size()) + "; b++) {\n";
        // Where TIME and DTIME lie alike in every block, the compiler sees
        // which values their stores reach.
        const FunctionRun& first = vRun.front();
        // Offsets are taken from the first block. For example, base 40 with TIME at 43 gives 3; if
        // every block's TIME sits at base + 3, the loop writes V[b->base + 3], and otherwise it
        // uses each row's own b->time.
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
        // Every entry shares the first block's function, since a block with a different function
        // flushes the run.
        sBody += "            if (!" + vRun.front().sFunction + "(net, V + b->base, b->node)) return 0;\n";
        sBody += "        }\n    }\n";
    }
    vRun.clear();
}

// Blocks whose code reads alike share its functions; sLabel names the block
// in their comment.
std::string NetworkTranslator::BlockFunction(const CBlockUnit& block, int nBase, const std::string& sLabel)
{
    std::string sText, sWhy;
    // The block is translated under kFunctionMark rather than a real name, so blocks whose code
    // reads alike produce equal text and can be found in m_mapShared.
    if (!BlockTranslator(m_cells).Translate(block, nBase, kFunctionMark, sText, sWhy)) {
        m_sWhy = "block '" + BlockPath(block) + "': " + sWhy;
        // The error is recorded and the mark is returned so the caller can go on; AppendNetwork
        // then fails.
        return kFunctionMark;
    }
    auto found = m_mapShared.find(sText);
    if (found != m_mapShared.end()) {
        SharedCode& code = m_vShared[found->second];
        // The first block starts the list as "Block L1". Blocks 2 through 8 are appended, the 9th
        // adds ", ...", and later ones add nothing.
        if (++code.nBlocks <= kListedBlocks) code.sBlocks += ", " + sLabel;
        else if (code.nBlocks == kListedBlocks + 1) code.sBlocks += ", ...";
        return code.sFunction;
    }
    // Named by its place in m_vShared, with the namespace in front.
    const std::string sFunction = m_sNamespace + "cv_blk" + std::to_string(m_vShared.size());
    m_mapShared.emplace(sText, m_vShared.size());
    m_vShared.push_back(SharedCode{sFunction, sText, &block, "Block " + sLabel, 1});
    return sFunction;
}

int NetworkTranslator::IndexOf(const CVariable* pVar)
{
    auto found = m_cells.find(&pVar->m_dValue);
    if (found != m_cells.end()) return found->second.nIndex;
    // The error is recorded and cell 0 is returned so text generation can go on; the translation
    // then fails.
    m_sWhy = "a link or block reaches the variable '" + pVar->m_sName + "' of no block";
    return 0;
}

// The variable's cell, with its block and name in a comment.
std::string NetworkTranslator::Cell(const CVariable* pVar)
{
    return "V[" + std::to_string(IndexOf(pVar)) + "]/*" + CellComment(pVar) + "*/";
}

// The variable's block and name, as comments show them.
std::string NetworkTranslator::CellComment(const CVariable* pVar) const
{
    auto cell = m_cells.find(&pVar->m_dValue);
    // Without a cell, only the name is shown. With a known block, the text reads "Block.name".
    if (cell == m_cells.end()) return CCommentName(pVar->m_sName);
    auto block = m_mapVariableBlocks.find(pVar);
    const std::string sBlock = block != m_mapVariableBlocks.end() ? Label(block->second) + "." : "";
    return sBlock + cell->second.sComment;
}
