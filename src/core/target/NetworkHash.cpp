/*
 * Serialises a prepared network into one canonical byte string and hashes it. Record appends
 * tagged fixed-width numbers and length-prefixed texts. DocumentRecord writes and sorts the
 * records of all blocks but text blocks, ranks the blocks by that order and writes the links by
 * the ranks of the ports they join. It recurses into nested documents through BlockRecord.
 * IncludesRecord sorts the bundle's texts, so list order counts for neither blocks nor texts.
 */
#include "target/NetworkHash.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"

namespace {

// Every field is tagged and every text carries its length, so no two
// different networks write the same bytes by running fields together.
class Record {
public:
    void Number(char cTag, uint64_t nValue)
    {
        // Each number takes 9 bytes: its tag, then the value lowest byte first.
        m_sBytes += cTag;
        for (int i = 0; i < 8; i++) m_sBytes += static_cast<char>((nValue >> (8 * i)) & 0xFF);
    }
    void Real(char cTag, double dValue)
    {
        uint64_t nBits;
        // The bits are hashed, not a decimal text, so 0.0 and -0.0 give different records.
        std::memcpy(&nBits, &dValue, sizeof nBits);
        Number(cTag, nBits);
    }
    void Text(char cTag, const std::string& sText)
    {
        // The length goes under the text's tag, then the text follows.
        Number(cTag, sText.size());
        m_sBytes += sText;
    }
    const std::string& Bytes() const { return m_sBytes; }

private:
    std::string m_sBytes;
};

// A port by the block it is on (its place among the block records, sorted)
// and its place in that block's inputs or outputs.
struct PortKey {
    uint64_t nBlock;
    uint64_t nKind;
    uint64_t nIndex;
};
using PortKeys = std::map<const CVariable*, PortKey>;

// Declared ahead because BlockRecord writes a nested document through it.
std::string DocumentRecord(const CModelDoc& doc);

void PutPorts(Record& record, char cTag, const std::vector<CVariable*>& vPorts)
{
    record.Number(cTag, vPorts.size());
    // Only the count and the names are recorded; a port's place is its position.
    for (const CVariable* pPort : vPorts) record.Text('p', pPort->m_sName);
}

std::string BlockRecord(const CBlockUnit& block)
{
    Record record;
    record.Number('T', block.m_nType);
    record.Text('N', block.m_sName);
    record.Text('S', block.m_sScript);
    PutPorts(record, 'I', block.m_vInput);
    PutPorts(record, 'O', block.m_vOutput);
    // A nested network becomes one text inside the block's record, so its blocks and links are
    // ranked within that network alone.
    if (block.m_pSubDoc != nullptr) record.Text('D', DocumentRecord(*block.m_pSubDoc));
    return record.Bytes();
}

void AddPortKeys(PortKeys& keys, const CBlockUnit& block, uint64_t nRank)
{
    // Keys are by pointer, so a link can find its ports' ranks; an input and an output at one
    // index differ by kind.
    for (size_t i = 0; i < block.m_vInput.size(); i++) keys[block.m_vInput[i]] = PortKey{nRank, VAR_INPUT, i};
    for (size_t i = 0; i < block.m_vOutput.size(); i++) keys[block.m_vOutput[i]] = PortKey{nRank, VAR_OUTPUT, i};
}

void PutPort(Record& record, const PortKeys& keys, const CVariable* pPort)
{
    const auto it = keys.find(pPort);
    // A port of no recorded block gets all-max fields, so it still writes a key of fixed size.
    const PortKey key = it != keys.end() ? it->second : PortKey{UINT64_MAX, UINT64_MAX, UINT64_MAX};
    record.Number('b', key.nBlock);
    record.Number('k', key.nKind);
    record.Number('i', key.nIndex);
}

// Only a link joining two ports moves a value; it is written from the output
// it copies, so which end was drawn first does not matter.
std::vector<std::string> LinkRecords(const CModelDoc& doc, const PortKeys& keys)
{
    std::vector<std::string> vLinks;
    for (const CLinkUnit* pLink : doc.m_lLinkLst) {
        const CVariable* pFrom = pLink->m_pPortStart;
        const CVariable* pTo = pLink->m_pPortEnd;
        // A link missing either end moves no value and is left out.
        if (pFrom == nullptr || pTo == nullptr) continue;
        // A link drawn from an input to an output has its ends swapped so the output comes first;
        // other pairs keep their drawn order.
        if (pTo->m_nKind == VAR_OUTPUT && pFrom->m_nKind != VAR_OUTPUT) std::swap(pFrom, pTo);
        Record record;
        PutPort(record, keys, pFrom);
        PutPort(record, keys, pTo);
        vLinks.push_back(record.Bytes());
    }
    // Sorting means the order of links in the list does not count.
    std::sort(vLinks.begin(), vLinks.end());
    return vLinks;
}

// Blocks run from the inputs their links copied before them, so their order
// in the list (which a click changes) does not count: they are sorted.
std::string DocumentRecord(const CModelDoc& doc)
{
    std::vector<const CBlockUnit*> vBlocks;
    std::vector<std::string> vRecords;
    for (const CBlockUnit* pBlock : doc.m_lBlockLst) {
        if (pBlock->m_nType == BLOCK_TEXT) continue;
        vBlocks.push_back(pBlock);
        vRecords.push_back(BlockRecord(*pBlock));
    }
    std::vector<size_t> vOrder(vBlocks.size());
    std::iota(vOrder.begin(), vOrder.end(), 0);
    // Sorting by record bytes gives a canonical order; blocks with equal records keep their list
    // order.
    std::stable_sort(vOrder.begin(), vOrder.end(), [&](size_t a, size_t b) { return vRecords[a] < vRecords[b]; });
    Record record;
    PortKeys keys;
    record.Number('B', vOrder.size());
    for (size_t nRank = 0; nRank < vOrder.size(); nRank++) {
        record.Text('R', vRecords[vOrder[nRank]]);
        // Ranks are given only after sorting, so the links written next refer to blocks by their
        // sorted place.
        AddPortKeys(keys, *vBlocks[vOrder[nRank]], nRank);
    }
    const std::vector<std::string> vLinks = LinkRecords(doc, keys);
    record.Number('L', vLinks.size());
    for (const std::string& sLink : vLinks) record.Text('l', sLink);
    return record.Bytes();
}

std::string IncludesRecord(const NetworkBundle& bundle)
{
    std::vector<const IncludedText*> vTexts;
    for (const IncludedText& text : bundle.vIncludes) vTexts.push_back(&text);
    std::sort(vTexts.begin(), vTexts.end(), [](const IncludedText* a, const IncludedText* b) {
        // Ties on name are broken by text, so the order is fixed even when a name repeats.
        return std::tie(a->sName, a->sText) < std::tie(b->sName, b->sText);
    });
    Record record;
    record.Number('F', vTexts.size());
    for (const IncludedText* pText : vTexts) {
        record.Text('n', pText->sName);
        record.Text('t', pText->sText);
    }
    return record.Bytes();
}

}  // namespace

std::string NetworkHash(const CModelDoc& doc, const NetworkBundle& bundle)
{
    Record record;
    record.Text('V', "corvane network 1");
    // The mode goes through int32_t first, so a negative mode is sign-extended to 64 bits.
    record.Number('M', static_cast<uint64_t>(static_cast<int32_t>(doc.m_nSimMode)));
    record.Real('E', doc.m_dSimLength);
    record.Real('H', doc.m_dStepTime);
    record.Text('D', DocumentRecord(doc));
    record.Text('F', IncludesRecord(bundle));
    const std::string& sBytes = record.Bytes();
    unsigned char hash[32];
    // Unkeyed BLAKE2b with a 32-byte output.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(sBytes.data()), sBytes.size(), nullptr,
                       0);
    // Two hex digits per byte plus the terminator: 65 chars.
    char szHex[2 * sizeof hash + 1];
    sodium_bin2hex(szHex, sizeof szHex, hash, sizeof hash);
    return szHex;
}

bool BundleHash(const NetworkBundle& bundle, std::string& sHash, std::string& sWhy)
{
    CModelDoc doc;
    // A fresh document prepared from the bundle alone, so the hash is what a target would compute.
    if (!LoadBundle(bundle, doc, sWhy)) return false;
    sHash = NetworkHash(doc, bundle);
    return true;
}
