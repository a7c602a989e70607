/*
 * Keeps one map per window kind from block pointer to window; Put either stores a window or erases
 * the entry on null. SetScope also refreshes the atomic scope count that AnyScope reads without a
 * lock.
 */
#include "windows/BlockWindowTable.h"

namespace {

template <class Window>
Window* Find(const std::unordered_map<const CBlockUnit*, Window*>& mWindows, const CBlockUnit* pBlock)
{
    // A block with no window of that kind gives null.
    auto it = mWindows.find(pBlock);
    return it == mWindows.end() ? nullptr : it->second;
}

template <class Window>
void Put(std::unordered_map<const CBlockUnit*, Window*>& mWindows, const CBlockUnit* pBlock, Window* pWindow)
{
    if (pWindow) mWindows[pBlock] = pWindow;
    else mWindows.erase(pBlock);
}

}  // namespace

CSourceEditor* BlockWindowTable::Editor(const CBlockUnit* pBlock) const { return Find(m_mEditors, pBlock); }

CDataScope* BlockWindowTable::Scope(const CBlockUnit* pBlock) const { return Find(m_mScopes, pBlock); }

CModelView* BlockWindowTable::View(const CBlockUnit* pBlock) const { return Find(m_mViews, pBlock); }

void BlockWindowTable::SetEditor(const CBlockUnit* pBlock, CSourceEditor* pEditor) { Put(m_mEditors, pBlock, pEditor); }

void BlockWindowTable::SetView(const CBlockUnit* pBlock, CModelView* pView) { Put(m_mViews, pBlock, pView); }

void BlockWindowTable::SetScope(const CBlockUnit* pBlock, CDataScope* pScope)
{
    Put(m_mScopes, pBlock, pScope);
    // The count is republished after each map change; a relaxed load is enough because readers use
    // it only to decide whether to take the lock.
    m_nScopes.store(m_mScopes.size(), std::memory_order_relaxed);
}

BlockWindowTable& BlockWindowsOpen()
{
    // Allocated on first use and never deleted, so the table outlives static destruction. The
    // initialization of the function-local static is thread-safe.
    static BlockWindowTable* const s_pTable = new BlockWindowTable;
    return *s_pTable;
}
