// The clipboard on its own: whole copies of blocks and their networks, one
// per paste at a fresh place, compiled where they land, and the limits of a
// file held.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/BlockClipboard.h"
#include "model/BlockLayout.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/EditHistory.h"
#include "TestHooks.h"

namespace {

// Saves the document through its own Save into memory, so two networks can be compared whole as
// strings of their saved form.
std::string Bytes(const CModelDoc& doc)
{
    std::ostringstream bytes;
    doc.Save(&bytes);
    return bytes.str();
}

// Port names in list order: a source and its copy never share port pointers, so the tests compare
// their ports by name and order instead.
std::vector<std::string> Names(const std::vector<CVariable*>& vPorts)
{
    std::vector<std::string> vNames;
    for (const CVariable* pPort : vPorts) vNames.push_back(pPort->m_sName);
    return vNames;
}

// m_log is declared before the document and the clipboard, so it is constructed before them and
// destroyed after them; tests clear it and then expect it to stay empty to show that a paste
// writes no message.
class ClipboardTest : public ::testing::Test {
protected:
    // A subsystem at (200, 10) holding an input wired to a gain, and a
    // subsystem of its own with a comment in it.
    CBlockUnit* AddSubsystem(CModelDoc& doc)
    {
        // AddBlock makes the new block current, which is how its pointer is taken on the next
        // line.
        doc.AddBlock(BLOCK_SUBSYSTEM, 200, 10);
        CBlockUnit* pSub = doc.m_pBlockCurr;
        CModelDoc& inner = *pSub->m_pSubDoc;
        inner.AddBlock(BLOCK_INPUT, 10, 40);
        CBlockUnit* pIn = inner.m_pBlockCurr;
        // The gain's ports come from compiling this script, so the wire below has an input to end
        // on.
        CBlockUnit* pGain = AddFunctionBlock(inner, 150, "module [y] = Gain(u) { y = 2 * u; }");
        // This is the only link inside the subsystem; the first test looks for exactly one link in
        // the copy and checks that its ends are the copy's own ports.
        Connect(inner, pIn->m_vOutput[0], pGain->m_vInput[0]);
        inner.AddBlock(BLOCK_SUBSYSTEM, 300, 40);
        // A second level of nesting, so a copy has to go two documents deep to match the source
        // byte for byte.
        inner.m_pBlockCurr->m_pSubDoc->AddBlock(BLOCK_TEXT, 10, 10);
        inner.Update();
        // The subsystem is left current so that the cut case can remove it with DelCurrBlock.
        doc.m_pBlockCurr = pSub;
        return pSub;
    }

    CBlockUnit* Paste(CModelDoc& doc)
    {
        // PasteInto reports failure through FileResult rather than by throwing; sWhy is printed
        // only when the paste fails.
        const FileResult pasted = m_clipboard.PasteInto(doc);
        EXPECT_TRUE(pasted.Ok()) << pasted.sWhy;
        // A successful paste makes the new block current, so this returns the pasted block.
        return doc.m_pBlockCurr;
    }

    MessageLog m_log;
    CModelDoc m_doc;
    BlockClipboard m_clipboard;
};

TEST_F(ClipboardTest, ACopiedSubsystemPastesWithItsWholeNetworkWired)
{
    CBlockUnit* pSub = AddSubsystem(m_doc);
    m_clipboard.Copy(*pSub);
    CBlockUnit* pCopy = Paste(m_doc);

    ASSERT_NE(pCopy, pSub);
    EXPECT_EQ(pCopy->m_sName, "Copy of Subsystem");
    ASSERT_NE(pCopy->m_pSubDoc, nullptr);
    EXPECT_EQ(Bytes(*pCopy->m_pSubDoc), Bytes(*pSub->m_pSubDoc));
    EXPECT_EQ(Names(pCopy->m_vInput), Names(pSub->m_vInput));
    // The inner link joins the copy's own ports, not the source's.
    const CModelDoc& inner = *pCopy->m_pSubDoc;
    ASSERT_EQ(inner.m_lLinkLst.size(), 1u);
    const CLinkUnit* pLink = inner.m_lLinkLst.front();
    EXPECT_EQ(pLink->m_pPortStart, inner.m_lBlockLst.front()->m_vOutput[0]);
    EXPECT_EQ(pLink->m_pPortEnd, (*std::next(inner.m_lBlockLst.begin()))->m_vInput[0]);
    // The serials of both networks and both subsystems go into one set. Its size reaches 2N + 2,
    // where N is the count BlocksInSaveOrder gives for the source's network, only if no serial
    // repeats, that is, only if every copied block got a fresh serial; with N = 4 the set must
    // hold 10.
    std::set<uint64_t> serials;
    for (const CModelDoc* pDoc : {pSub->m_pSubDoc, pCopy->m_pSubDoc})
        for (const CBlockUnit* pBlock : BlocksInSaveOrder(*pDoc)) serials.insert(pBlock->m_nSerial);
    serials.insert(pSub->m_nSerial);
    serials.insert(pCopy->m_nSerial);
    EXPECT_EQ(serials.size(), 2 * BlocksInSaveOrder(*pSub->m_pSubDoc).size() + 2);
}

TEST_F(ClipboardTest, EveryPasteIsACopyOfItsOwnAStepFurtherOn)
{
    // Copy names the paste "Copy of …" and places the first paste one step (10, 10) from the
    // source; cut keeps the name and places the first paste on the source's own spot.
    struct Case {
        const char* pName;
        bool bCut;
        const char* pPastedName;
        int nFirstOffset;
    } cases[] = {
        {"copy", false, "Copy of Subsystem", 10},
        {"cut", true, "Subsystem", 0},
    };
    for (const Case& c : cases) {
        CModelDoc doc;
        CBlockUnit* pSub = AddSubsystem(doc);
        const Rect rcSource = pSub->m_rcBlock;
        const std::string sInner = Bytes(*pSub->m_pSubDoc);
        // After a cut the source block is removed from the document and freed, so every paste
        // below has to come from the clipboard's own copy.
        if (c.bCut) {
            m_clipboard.Cut(*pSub);
            doc.DelCurrBlock();
            // DelCurrBlock only unlinks the block from the document, so the test frees it itself.
            delete pSub;
        } else {
            m_clipboard.Copy(*pSub);
        }
        std::vector<CBlockUnit*> vPasted;
        for (int i = 0; i < 3; i++) vPasted.push_back(Paste(doc));
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(vPasted[i]->m_sName, c.pPastedName) << c.pName << i;
            // Each paste lands 10 further right and down than the one before; the subsystem was
            // added at (200, 10), so copies land at (210, 20), (220, 30), (230, 40) and cut pastes
            // at (200, 10), (210, 20), (220, 30).
            EXPECT_EQ(vPasted[i]->m_rcBlock.x, rcSource.x + c.nFirstOffset + 10 * i) << c.pName << i;
            EXPECT_EQ(vPasted[i]->m_rcBlock.y, rcSource.y + c.nFirstOffset + 10 * i) << c.pName << i;
        }
        // Changing the first paste's network must leave the second paste's network as it was,
        // which shows that no two pastes share a network.
        vPasted[0]->m_pSubDoc->AddBlock(BLOCK_TEXT, 500, 500);
        EXPECT_EQ(Bytes(*vPasted[1]->m_pSubDoc), sInner) << c.pName;
        if (!c.bCut) {
            EXPECT_EQ(Bytes(*pSub->m_pSubDoc), sInner) << c.pName;
        }
        // The fixture's clipboard is reused by the next case, so it is cleared here, and the test
        // checks that it reports empty.
        m_clipboard.Clear();
        EXPECT_TRUE(m_clipboard.IsEmpty()) << c.pName;
    }
}

// Ports are not in the file form: the copy is compiled where it lands, with
// that document's includes, without a word to the message list, and keeps
// its name. It is laid out at once, even where its source was not.
TEST_F(ClipboardTest, APastedFunctionShowsItsPortsLaidOutUnderItsOwnName)
{
    const std::string sFolder = ::testing::TempDir() + "paste-includes";
    std::filesystem::create_directories(sFolder);
    // The script includes this file by a bare name; the copy's compile can only find it relative
    // to the document's path, which is set on the next line.
    std::ofstream(sFolder + "/twice.txt") << "function v = twice(x) { v = 2 * x; }\n";
    m_doc.SetFilePath(sFolder + "/net.crv");
    CBlockUnit* pSource = AddFunctionBlock(
        m_doc, 40, "include \"twice.txt\"\nmodule [y, a_rather_long_output] = M(u, v) { y = twice(u); }");
    ASSERT_EQ(pSource->m_vOutput.size(), 2u);
    // The width is forced below what the text needs, so a wider copy shows that the paste laid the
    // block out rather than taking the copied rectangle.
    pSource->m_rcBlock.width = 10;
    m_clipboard.Copy(*pSource);
    // The source is laid out only after the copy is taken, giving laid-out widths and port places
    // to compare with, while the clipboard holds the unlaid width of 10.
    LayOutBlock(*pSource);
    m_log.Clear();

    CBlockUnit* pCopy = Paste(m_doc);
    EXPECT_EQ(pCopy->m_sName, "Copy of M");
    EXPECT_EQ(Names(pCopy->m_vInput), Names(pSource->m_vInput));
    EXPECT_EQ(Names(pCopy->m_vOutput), Names(pSource->m_vOutput));
    EXPECT_EQ(pCopy->m_rcBlock.width, pSource->m_rcBlock.width);
    EXPECT_GT(pCopy->m_rcBlock.width, 10);
    for (size_t i = 0; i < 2; i++) {
        // The paste lands one step (10, 10) from the source, so each output port's x and each
        // input port's y is 10 more than the source's.
        EXPECT_EQ(pCopy->m_vOutput[i]->m_nPortX, pSource->m_vOutput[i]->m_nPortX + 10) << i;
        EXPECT_EQ(pCopy->m_vInput[i]->m_nPortY, pSource->m_vInput[i]->m_nPortY + 10) << i;
    }
    EXPECT_TRUE(m_log.Messages().empty());
}

TEST_F(ClipboardTest, ABrokenScriptPastesMarkedInErrorWithoutAMessage)
{
    // The script does not compile, so the block keeps its default name "Function", and the copy is
    // named after that; the log is cleared afterwards so that only the paste could add a message.
    CBlockUnit* pSource = AddFunctionBlock(m_doc, 40, "module [y] = Broken(u) { y = ; }");
    m_log.Clear();
    m_clipboard.Copy(*pSource);
    CBlockUnit* pCopy = Paste(m_doc);
    EXPECT_EQ(pCopy->m_sName, "Copy of Function");
    EXPECT_TRUE(pCopy->m_bError);
    EXPECT_TRUE(m_log.Messages().empty());
}

// A chain of subsystems: docs[d] is nested d deep and holds the subsystem
// subs[d + 1] whose network is docs[d + 1]; the deepest holds a comment.
class NestingTest : public ClipboardTest {
protected:
    // Index 0 of m_vSubs is reserved for the comment, so m_vSubs[d + 1] sits in m_vDocs[d]; after
    // the loop m_vDocs holds kMaxNesting + 1 documents.
    void SetUp() override
    {
        m_vDocs.push_back(&m_doc);
        m_vSubs.push_back(nullptr);
        for (int d = 0; d < CModelDoc::kMaxNesting; d++) {
            m_vDocs[d]->AddBlock(BLOCK_SUBSYSTEM, 10, 10);
            m_vSubs.push_back(m_vDocs[d]->m_pBlockCurr);
            m_vDocs.push_back(m_vSubs.back()->m_pSubDoc);
        }
        m_vDocs.back()->AddBlock(BLOCK_TEXT, 10, 10);
        m_vSubs[0] = m_vDocs.back()->m_pBlockCurr;  // the comment stands in for a block of no nesting
    }

    std::vector<CModelDoc*> m_vDocs;
    std::vector<CBlockUnit*> m_vSubs;
};

// Subsystem k holds 101 - k levels; pasted d deep they reach d + 101 - k.
TEST_F(NestingTest, APasteNestingDeeperThanAFileMayHoldIsRefused)
{
    struct Case {
        size_t nCopied;
        size_t nInto;
        bool bPastes;
    } cases[] = {
        {1, 0, true}, {1, 1, false}, {2, 1, true}, {100, 99, true}, {100, 100, false}, {0, 100, true},
    };
    for (const Case& c : cases) {
        const std::string sCase = std::to_string(c.nCopied) + " into " + std::to_string(c.nInto);
        // Each Copy replaces whatever the previous case left on the clipboard.
        m_clipboard.Copy(*m_vSubs[c.nCopied]);
        CModelDoc& into = *m_vDocs[c.nInto];
        // The count and the current block are taken first so that a refused paste can be shown to
        // have changed neither.
        const size_t nBlocks = into.m_lBlockLst.size();
        CBlockUnit* pCurrent = into.m_pBlockCurr;
        const FileResult pasted = m_clipboard.PasteInto(into);
        EXPECT_EQ(pasted.Ok(), c.bPastes) << sCase;
        if (c.bPastes) {
            EXPECT_EQ(into.m_lBlockLst.size(), nBlocks + 1) << sCase;
            CModelDoc loaded;
            // The whole top document is saved and loaded back, which shows that an accepted paste
            // still gives a file that loads.
            std::istringstream bytes(Bytes(m_doc));
            EXPECT_TRUE(loaded.Load(&bytes).Ok()) << sCase;
            CBlockUnit* pPasted = into.m_pBlockCurr;
            // The pasted block is removed and freed so that the next case starts from the same
            // chain.
            into.DelCurrBlock();
            delete pPasted;
        } else {
            EXPECT_EQ(pasted.sWhy, "Cannot paste here: subsystems would be nested more than 100 deep") << sCase;
            EXPECT_EQ(into.m_lBlockLst.size(), nBlocks) << sCase;
            EXPECT_EQ(into.m_pBlockCurr, pCurrent) << sCase;
        }
    }
}

TEST_F(ClipboardTest, APastePassingTheFilesLinkLimitIsRefused)
{
    CBlockUnit* pSub = AddSubsystem(m_doc);
    m_clipboard.Copy(*pSub);
    while (m_doc.CountLinks() < CModelDoc::kMaxLinks - 1) m_doc.AddLink(10, 10);
    // After the filling loop the document is one link short of kMaxLinks, and this paste adds the
    // subsystem's single inner link, bringing the count to exactly kMaxLinks, which is still
    // allowed; so CountLinks counts links inside subsystems too.
    Paste(m_doc);
    ASSERT_EQ(m_doc.CountLinks(), CModelDoc::kMaxLinks);

    const size_t nBlocks = m_doc.m_lBlockLst.size();
    // A second paste would add one link past the limit, so it is refused and the block list stays
    // as it was.
    const FileResult pasted = m_clipboard.PasteInto(m_doc);
    EXPECT_EQ(pasted.sWhy, "Cannot paste here: the network would have more than 20000 links");
    EXPECT_EQ(m_doc.m_lBlockLst.size(), nBlocks);
}

}  // namespace
