#pragma once

#include <vector>

class CBlockUnit;

// The locals of one reference run, innermost last, with the marks that open a
// scope (PshStack) or a called function's frame (PshHeap) between them, over
// the block's globals and ports.
class ReferenceLocals {
public:
    explicit ReferenceLocals(const CBlockUnit& block) : m_block(block) {}

    // Names are the trees' own text, which outlives the run.
    void AddStack(const char* pName, double dValue);
    void PshStack();
    void PshHeap();
    // Pop down to and with the latest mark of their kind.
    void PopStack();
    void PopHeap();

    // The cell a name means: the latest local of that name a function sees
    // (none of its callers'), else the block's global, input or output of it.
    // bInnermost looks only into the innermost scope, which ends at any mark;
    // at the top level, outside every mark, it takes in the block's too. Null
    // when there is none; a cell lasts until the next AddStack or pop.
    double* Find(const char* pName, bool bInnermost);

private:
    enum { kLocal, kScopeMark, kFrameMark };
    struct Entry {
        const char* pName;
        double dValue;
        int nKind;
    };

    // Where the innermost mark stands (any mark, or only a frame mark), or -1.
    long Bound(bool bAnyMark) const;
    void PopUntil(int nMarkKind);

    const CBlockUnit& m_block;
    std::vector<Entry> m_vEntries;
};

// Runs a compiled function block's module body as ExecuteBlock does, by a
// plain walk of the trees over ReferenceLocals: the oracle the evaluator's
// values, messages (with their places and time) and results are checked
// against.
int ReferenceExecuteBlock(CBlockUnit* pBlock, double dTime);
