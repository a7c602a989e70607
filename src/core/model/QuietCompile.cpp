/*
 * Runs a document's Prepare or one block's Compile while the message hook points at a function
 * that drops every message, then gives each listed block back the name it had before.
 * QuietMessages swaps the hook in its constructor and restores the saved one in its destructor.
 * CompileKeepingNames records the names first and writes them back by position once that scope has
 * closed.
 */
#include "model/QuietCompile.h"

#include <string>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CoreHooks.h"
#include "model/EditHistory.h"

namespace {

void IgnoreMessage(const char*, unsigned, unsigned, const char*) {}

class QuietMessages {
public:
    QuietMessages() : m_pAddMessage(g_hooks.AddMessage) { g_hooks.AddMessage = IgnoreMessage; }
    ~QuietMessages() { g_hooks.AddMessage = m_pAddMessage; }
    QuietMessages(const QuietMessages&) = delete;
    QuietMessages& operator=(const QuietMessages&) = delete;

private:
    decltype(CoreHooks::AddMessage) m_pAddMessage;
};

template <typename Compile>
void CompileKeepingNames(const std::vector<CBlockUnit*>& vBlocks, Compile compile)
{
    std::vector<std::string> vNames;
    for (const CBlockUnit* pBlock : vBlocks) vNames.push_back(pBlock->m_sName);
    {
        QuietMessages quiet;
        compile();
    }
    // Names go back by index, so compile must leave every pointer in vBlocks valid.
    for (size_t i = 0; i < vBlocks.size(); i++) vBlocks[i]->m_sName = vNames[i];
}

}  // namespace

void PrepareQuietly(CModelDoc& doc)
{
    CompileKeepingNames(BlocksInSaveOrder(doc), [&doc] { doc.Prepare(); });
}

void CompileQuietly(CBlockUnit& block)
{
    std::vector<CBlockUnit*> vBlocks{&block};
    if (block.m_pSubDoc) {
        const std::vector<CBlockUnit*> vNested = BlocksInSaveOrder(*block.m_pSubDoc);
        vBlocks.insert(vBlocks.end(), vNested.begin(), vNested.end());
    }
    CompileKeepingNames(vBlocks, [&block] { block.Compile(); });
}
