/*
 * Holds one block as its saved bytes, together with its name, subsystem depth and link count, so
 * it can be pasted any number of times. Copy and Cut differ only in the name used and in the first
 * offset. PasteInto first checks the stored depth and link count against the target network, then
 * loads the bytes into a scratch document, takes out its single block and shifts it by one more
 * grid step per paste. The block is then added to the target and compiled there.
 */
#include "model/BlockClipboard.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "script/Assert.h"
#include "model/BlockLayout.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/QuietCompile.h"

namespace {

// A plain block gives 0. A subsystem whose inner blocks include one subsystem holding plain blocks
// gives 2.
int NestingOf(const CBlockUnit& block)
{
    if (!block.m_pSubDoc) return 0;
    int nDeepest = 0;
    for (const CBlockUnit* pNested : block.m_pSubDoc->m_lBlockLst) nDeepest = std::max(nDeepest, NestingOf(*pNested));
    return 1 + nDeepest;
}

CBlockUnit* TakeOnlyBlock(CModelDoc& held, const std::string& sName)
{
    // The saved bytes hold exactly one block.
    FATAL_IF(held.m_lBlockLst.size() != 1);
    CBlockUnit* pBlock = held.m_lBlockLst.front();
    held.RenameBlock(pBlock, sName);
    held.m_pBlockCurr = pBlock;
    held.DelCurrBlock();
    return pBlock;
}

}  // namespace

void BlockClipboard::Copy(const CBlockUnit& block) { Keep(block, "Copy of " + block.m_sName, 1); }

void BlockClipboard::Cut(const CBlockUnit& block) { Keep(block, block.m_sName, 0); }

void BlockClipboard::Clear() { *this = BlockClipboard(); }

void BlockClipboard::Keep(const CBlockUnit& block, const std::string& sName, int nFirstOffset)
{
    std::ostringstream bytes;
    CModelDoc::SaveBlock(block, &bytes);
    m_sBytes = bytes.str();
    m_sName = sName;
    m_nNesting = NestingOf(block);
    m_nLinks = block.m_pSubDoc ? block.m_pSubDoc->CountLinks() : 0;
    m_nNextOffset = nFirstOffset;
}

// The copy is compiled where it lands, so that its scripts find their
// includes beside that document's file.
FileResult BlockClipboard::PasteInto(CModelDoc& doc)
{
    FATAL_IF(IsEmpty());
    if (FileResult refused = WhyNotInto(doc); !refused.Ok()) return refused;
    CModelDoc held;
    std::istringstream bytes(m_sBytes);
    if (FileResult loaded = held.Load(&bytes); !loaded.Ok()) return {"Cannot paste: " + loaded.sWhy};
    CBlockUnit* pBlock = TakeOnlyBlock(held, m_sName);
    // The third paste of a copy moves the block by 3 * kGridStep in both directions. A cut's first
    // paste moves it by 0.
    const int32_t nOffset = m_nNextOffset++ * kGridStep;
    pBlock->MoveBlock(nOffset, nOffset);
    doc.AddBlock(pBlock);
    CompileQuietly(*pBlock);
    LayOutBlock(*pBlock);
    return {};
}

// The nesting and link count a file may hold are those of the whole network
// the copy joins.
FileResult BlockClipboard::WhyNotInto(const CModelDoc& doc) const
{
    int nDepth = 0;
    const CModelDoc* pRoot = &doc;
    // Counts the documents above this one: pasting into a subsystem within a subsystem gives 2.
    // That plus a copy's nesting of 1 must stay within kMaxNesting.
    for (; pRoot->m_pParentBlock && pRoot->m_pParentBlock->m_pParentDoc; pRoot = pRoot->m_pParentBlock->m_pParentDoc)
        nDepth++;
    if (nDepth + m_nNesting > CModelDoc::kMaxNesting)
        return {"Cannot paste here: subsystems would be nested more than " + std::to_string(CModelDoc::kMaxNesting) +
                " deep"};
    if (pRoot->CountLinks() + m_nLinks > CModelDoc::kMaxLinks)
        return {"Cannot paste here: the network would have more than " + std::to_string(CModelDoc::kMaxLinks) +
                " links"};
    return {};
}
