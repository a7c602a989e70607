// The windows open on blocks, found by block: a function block's script
// editor, a block's scope, a subsystem's view. The model knows nothing of
// them; a block that an undo rebuilt takes its windows over when they are
// rebound to it.
#pragma once

#include <atomic>
#include <cstddef>
#include <unordered_map>

class CBlockUnit;
class CDataScope;
class CModelView;
class CSourceEditor;

class BlockWindowTable {
public:
    CSourceEditor* Editor(const CBlockUnit* pBlock) const;
    CDataScope* Scope(const CBlockUnit* pBlock) const;
    CModelView* View(const CBlockUnit* pBlock) const;

    // A null window forgets the block's window of that kind. Only the
    // user-interface thread changes the table.
    void SetEditor(const CBlockUnit* pBlock, CSourceEditor* pEditor);
    void SetView(const CBlockUnit* pBlock, CModelView* pView);
    // Under CDataScope::s_mtxAttach: the simulation thread looks scopes up
    // under it.
    void SetScope(const CBlockUnit* pBlock, CDataScope* pScope);
    // Whether any scope is open; the simulation thread asks before it takes
    // the lock, so a run without scopes never waits for it.
    bool AnyScope() const { return m_nScopes.load(std::memory_order_relaxed) != 0; }

private:
    template <class Window>
    using Map = std::unordered_map<const CBlockUnit*, Window*>;

    Map<CSourceEditor> m_mEditors;
    Map<CDataScope> m_mScopes;
    Map<CModelView> m_mViews;
    std::atomic<std::size_t> m_nScopes{0};
};

// The program's one table. It is never destroyed: blocks may still close
// their windows while the program's statics go.
BlockWindowTable& BlockWindowsOpen();
