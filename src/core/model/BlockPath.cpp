/*
 * Turns blocks and variables into path text and back. PathSegments gives each block of a document
 * its escaped name, with #N only where the name repeats. BlockPath joins those segments from the
 * root down, and BlockAtPath walks the same segments back down. VariableAtPath parses typed text
 * into block parts and a variable name and resolves them document by document. When that fails, it
 * adds guesses found by matching the text against each document's segments with their escapes
 * dropped, within a fixed budget of blocks.
 */
#include "model/BlockPath.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"

namespace {

const char kEscaped[] = "/.#\\";
const char kEscapeRule[] = "a '/', '.', '#' or '\\' inside a name takes a '\\' before it";

// More candidates than this are summed up.
const size_t kListedCandidates = 10;

// The paths a refusal offers instead, at most.
const size_t kListedGuesses = 3;

// Blocks the search for the path meant looks at before it gives up: names
// holding '/' could make it branch at every level.
const int kGuessBudget = 100000;

// strchr also finds a string's terminating NUL, so that is ruled out first; ParsePath passes it
// for a '\' at the very end of the path.
bool IsEscaped(char c) { return c != '\0' && std::strchr(kEscaped, c) != nullptr; }

std::string Segment(const std::string& sName, size_t nPlace)
{
    return nPlace == 0 ? EscapedName(sName) : EscapedName(sName) + "#" + std::to_string(nPlace);
}

// A block's part of a path as the user typed it: the name, and its place
// among the blocks of that name (0 when the path gives none).
struct PathPart {
    std::string sName;
    size_t nPlace = 0;
};

struct ParsedPath {
    std::vector<PathPart> vBlocks;
    std::string sVariable;
};

// "#N" from sPath[nAt], the '#', on: N counts from 1 and ends the block's part.
bool ParsePlace(const std::string& sPath, size_t& nAt, size_t& nPlace, std::string& sWhy)
{
    const size_t nDigits = sPath.find_first_not_of("0123456789", nAt + 1);
    const size_t nEnd = nDigits == std::string::npos ? sPath.size() : nDigits;
    const bool bEndsPart = nEnd < sPath.size() && (sPath[nEnd] == '/' || sPath[nEnd] == '.');
    // Refused: no digits, a leading 0, more than nine digits, or digits not followed by '/' or
    // '.'. The nine-digit cap keeps stoul in range. For "Stage#3.y", nAt is 5, nEnd is 7 and the
    // place is 3.
    if (nEnd == nAt + 1 || sPath[nAt + 1] == '0' || nEnd - nAt > 10 || !bEndsPart) {
        sWhy = "'#' is not followed by a place (1, 2, ...) and the end of the block's part";
        return false;
    }
    nPlace = std::stoul(sPath.substr(nAt + 1, nEnd - nAt - 1));
    // Left on the last digit, so the caller's i++ reaches the '/' or '.' that ends the part.
    nAt = nEnd - 1;
    return true;
}

bool ParsePath(const std::string& sPath, ParsedPath& parsed, std::string& sWhy)
{
    PathPart part;
    bool bVariable = false;
    for (size_t i = 0; i < sPath.size(); i++) {
        const char c = sPath[i];
        // A '\' must escape one of the four characters; the append below then takes that character
        // literally.
        if (c == '\\' && !IsEscaped(i + 1 < sPath.size() ? sPath[i + 1] : '\0')) {
            sWhy = "a '\\' not followed by '/', '.', '#' or '\\'";
            return false;
        }
        if (bVariable && (c == '/' || c == '.' || c == '#')) {
            sWhy = std::string("a '") + c + "' after the '.' before the variable's name";
            return false;
        }
        if (c == '#') {
            if (!ParsePlace(sPath, i, part.nPlace, sWhy)) return false;
        } else if (c == '/' || c == '.') {
            // Each '/' or '.' closes the block part so far, and a '.' makes the rest the
            // variable's name: "Sub/K.y" gives parts Sub and K and variable y.
            parsed.vBlocks.push_back(part);
            part = PathPart();
            bVariable = c == '.';
        } else {
            (bVariable ? parsed.sVariable : part.sName) += c == '\\' ? sPath[++i] : c;
        }
    }
    if (!bVariable) sWhy = "no '.' before the variable name";
    return bVariable;
}

CVariable* VariableNamed(const CBlockUnit& block, const std::string& sName)
{
    // Matches the name text, not the symbol, searching globals, then inputs, then outputs.
    for (const std::vector<CVariable*>* pList : {&block.m_vGlobal, &block.m_vInput, &block.m_vOutput})
        for (CVariable* pVar : *pList)
            if (pVar->m_sName == sName) return pVar;
    return nullptr;
}

std::string Ambiguous(const std::string& sName, const std::vector<const CBlockUnit*>& vFound)
{
    const std::string sSegment = EscapedName(sName);
    std::string sWhy = std::to_string(vFound.size()) + " blocks are named '" + sName + "'; write " + sSegment +
                       "#N for the N-th of them in the block list:";
    // At most kListedCandidates are listed, each with its #N and position; 12 matches list 10 and
    // add "... and 2 more".
    for (size_t i = 0; i < vFound.size() && i < kListedCandidates; i++) {
        const Rect& rc = vFound[i]->m_rcBlock;
        sWhy += "\n  " + Segment(sName, i + 1) + " at " + std::to_string(rc.x) + "," + std::to_string(rc.y);
    }
    if (vFound.size() > kListedCandidates)
        sWhy += "\n  ... and " + std::to_string(vFound.size() - kListedCandidates) + " more";
    return sWhy;
}

// Why no block stands for the part, vNamed being the blocks of its name.
std::string NoBlock(const PathPart& part, const std::vector<const CBlockUnit*>& vNamed)
{
    if (vNamed.size() > 1 && part.nPlace == 0) return Ambiguous(part.sName, vNamed);
    // With a single block of the name, FindBlock fails only when a #N was given, and a unique name
    // takes none.
    if (vNamed.size() == 1)
        return "one block only is named '" + part.sName + "': write " + Segment(part.sName, 0) + ", without #N";
    std::string sWhy = "no block '" + Segment(part.sName, part.nPlace) + "'";
    if (!vNamed.empty()) sWhy += ": " + std::to_string(vNamed.size()) + " blocks are named '" + part.sName + "'";
    return sWhy;
}

const CBlockUnit* FindBlock(const CModelDoc& doc, const PathPart& part, std::string& sWhy)
{
    std::vector<const CBlockUnit*> vNamed;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst)
        if (pBlock->m_sName == part.sName) vNamed.push_back(pBlock);
    // #N is honoured only where the name repeats, as PathSegments writes it; a place beyond the
    // count fails.
    if (vNamed.size() == 1 && part.nPlace == 0) return vNamed.front();
    if (vNamed.size() > 1 && part.nPlace >= 1 && part.nPlace <= vNamed.size()) return vNamed[part.nPlace - 1];
    sWhy = NoBlock(part, vNamed);
    return nullptr;
}

CVariable* Resolve(const CModelDoc& doc, const ParsedPath& parsed, std::string& sWhy)
{
    const CModelDoc* pDoc = &doc;
    const CBlockUnit* pBlock = nullptr;
    for (const PathPart& part : parsed.vBlocks) {
        // From the second part on, each part is looked up in the document of the block found
        // before it.
        if (pBlock != nullptr && (pDoc = pBlock->m_pSubDoc) == nullptr) {
            sWhy = "'" + BlockPath(*pBlock) + "' is no subsystem";
            return nullptr;
        }
        if ((pBlock = FindBlock(*pDoc, part, sWhy)) == nullptr) return nullptr;
    }
    // ParsePath succeeds only after a '.' has pushed a part, so a block was found by now.
    CVariable* pVar = VariableNamed(*pBlock, parsed.sVariable);
    if (pVar == nullptr) sWhy = "no variable '" + parsed.sVariable + "' in '" + BlockPath(*pBlock) + "'";
    return pVar;
}

// The block's part of its path, from the blocks of its name in its document.
std::string OwnSegment(const CBlockUnit& block)
{
    size_t nCount = 0, nPlace = 0;
    if (block.m_pParentDoc != nullptr) {
        for (const CBlockUnit* pOther : block.m_pParentDoc->m_lBlockLst) {
            if (pOther->m_sName != block.m_sName) continue;
            nCount++;
            if (pOther == &block) nPlace = nCount;
        }
    }
    // nPlace is the block's position among its namesakes in list order, written only when the name
    // repeats; a block without a parent document gets its bare name.
    return Segment(block.m_sName, nCount > 1 ? nPlace : 0);
}

// The text with every '\' taken as escaping the character after it.
std::string Unescaped(const std::string& sText)
{
    std::string sOut;
    for (size_t i = 0; i < sText.size(); i++) sOut += sText[i] == '\\' && i + 1 < sText.size() ? sText[++i] : sText[i];
    return sOut;
}

// The paths of variables, from this document down, that read as sTyped from
// nAt on when their escapes are left out: what a path meant that left a
// name's '/', '.', '#' or '\' bare.
void AddGuesses(const CModelDoc& doc, const std::string& sTyped, size_t nAt, const std::string& sPrefix, int& nBudget,
                std::vector<std::string>& vFound)
{
    const std::vector<std::string> vSegments = PathSegments(doc);
    size_t nIndex = 0;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        const std::string& sSegment = vSegments[nIndex++];
        // One budget is shared by the recursion and both Hint passes, one unit per block looked
        // at; three guesses also end the search.
        if (--nBudget < 0 || vFound.size() >= kListedGuesses) return;
        const std::string sPart = Unescaped(sSegment);
        const size_t nNext = nAt + sPart.size();
        // The unescaped segment must match the text at nAt and be followed by one more character,
        // the '.' or '/' tested next.
        if (nNext >= sTyped.size() || sTyped.compare(nAt, sPart.size(), sPart) != 0) continue;
        // The rest of the text after the '.' is taken as the variable's name. For a block named
        // P/Q, typed "P/Q/K.y" matches "P/Q", recurses at the '/', and yields the guess
        // "P\/Q/K.y".
        if (sTyped[nNext] == '.' && VariableNamed(*pBlock, sTyped.substr(nNext + 1)) != nullptr) {
            const std::string sGuess = sPrefix + sSegment + "." + EscapedName(sTyped.substr(nNext + 1));
            if (std::find(vFound.begin(), vFound.end(), sGuess) == vFound.end()) vFound.push_back(sGuess);
        }
        if (sTyped[nNext] == '/' && pBlock->m_pSubDoc != nullptr)
            AddGuesses(*pBlock->m_pSubDoc, sTyped, nNext + 1, sPrefix + sSegment + "/", nBudget, vFound);
    }
}

// "; did you mean X or Y? (the rule)", or the rule alone after a path that
// does not read as one, or nothing.
std::string Hint(const CModelDoc& doc, const std::string& sPath, bool bParsed)
{
    std::vector<std::string> vGuesses;
    int nBudget = kGuessBudget;
    // A '\' typed may be part of a name or escape what follows it.
    AddGuesses(doc, sPath, 0, "", nBudget, vGuesses);
    // The second pass reads every '\' as an escape; a guess both passes find is kept once.
    AddGuesses(doc, Unescaped(sPath), 0, "", nBudget, vGuesses);
    // With no guess, a path that parsed adds nothing and one that did not gets the escape rule.
    if (vGuesses.empty()) return bParsed ? "" : " (" + std::string(kEscapeRule) + ")";
    std::string sHint = "; did you mean " + vGuesses.front();
    for (size_t i = 1; i < vGuesses.size(); i++) sHint += " or " + vGuesses[i];
    return sHint + "? (" + kEscapeRule + ")";
}

}  // namespace

// "P/Q" becomes "P\/Q"; the reserve is a lower bound, since each escape adds one character.
std::string EscapedName(const std::string& sName)
{
    std::string sOut;
    sOut.reserve(sName.size());
    for (char c : sName) {
        if (IsEscaped(c)) sOut += '\\';
        sOut += c;
    }
    return sOut;
}

std::vector<std::string> PathSegments(const CModelDoc& doc)
{
    // mapCount decides whether a name takes #N at all, and mapSeen gives the place: three blocks
    // named Stage become Stage#1, Stage#2, Stage#3.
    std::unordered_map<std::string, size_t> mapCount, mapSeen;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) mapCount[pBlock->m_sName]++;
    std::vector<std::string> vSegments;
    vSegments.reserve(doc.m_lBlockLst.size());
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        const size_t nPlace = ++mapSeen[pBlock->m_sName];
        vSegments.push_back(Segment(pBlock->m_sName, mapCount[pBlock->m_sName] == 1 ? 0 : nPlace));
    }
    return vSegments;
}

std::string BlockPath(const CBlockUnit& block)
{
    std::vector<std::string> vSegments;
    // Segments are gathered from the block up through each parent document's block, then joined
    // root first.
    for (const CBlockUnit* pBlock = &block; pBlock != nullptr;) {
        vSegments.push_back(OwnSegment(*pBlock));
        pBlock = pBlock->m_pParentDoc != nullptr ? pBlock->m_pParentDoc->m_pParentBlock : nullptr;
    }
    std::string sPath = vSegments.back();
    for (auto it = vSegments.rbegin() + 1; it != vSegments.rend(); ++it) sPath += "/" + *it;
    return sPath;
}

std::string BlockMessageText(const CBlockUnit& block, unsigned nLine, unsigned nColumn, const char* pText)
{
    std::string sMessage = BlockPath(block);
    // A line and a column both 0 mean no place in the script, so none is written.
    if (nLine != 0 || nColumn != 0) sMessage += ":" + std::to_string(nLine) + ":" + std::to_string(nColumn);
    sMessage += std::string(": ") + pText;
    if (sMessage.back() == '\n') sMessage.pop_back();
    return sMessage;
}

CBlockUnit* BlockAtPath(const CModelDoc& doc, const std::string& sPath)
{
    const std::vector<std::string> vSegments = PathSegments(doc);
    size_t nIndex = 0;
    for (CBlockUnit* pBlock : doc.m_lBlockLst) {
        const std::string& sSegment = vSegments[nIndex++];
        // The first block in list order whose segment equals the path, or begins it followed by
        // '/', decides; a miss inside that subsystem returns null.
        if (sPath == sSegment) return pBlock;
        const bool bInside = pBlock->m_pSubDoc != nullptr && sPath.size() > sSegment.size() &&
                             sPath.compare(0, sSegment.size(), sSegment) == 0 && sPath[sSegment.size()] == '/';
        if (bInside) return BlockAtPath(*pBlock->m_pSubDoc, sPath.substr(sSegment.size() + 1));
    }
    return nullptr;
}

CVariable* VariableAtPath(const CModelDoc& doc, const std::string& sPath, std::string& sWhy)
{
    ParsedPath parsed;
    const bool bParsed = ParsePath(sPath, parsed, sWhy);
    CVariable* pVar = bParsed ? Resolve(doc, parsed, sWhy) : nullptr;
    // A hint is added both for text that does not parse and for a parsed path that names nothing.
    if (pVar == nullptr) sWhy += Hint(doc, sPath, bParsed);
    return pVar;
}
