#pragma once

#include <unordered_map>
#include <vector>

#include "script/NameStack.h"

class CVariable;
class CBlockUnit;

// The names of one block's lists and stack, so a lookup walks no list. Built
// from the block on its first lookup, since port and comment blocks never
// look a name up; the block keeps it in step from then on.
class BlockNames {
public:
    explicit BlockNames(const CBlockUnit& block);

    // Variable lists: the first entry of a name is found.
    void Listed(int nKind, CVariable* pVar);
    void Unlisted(int nKind, const std::vector<CVariable*>& vList, CVariable* pVar);
    void Cleared(int nKind);
    CVariable* FindStatic(int nSym) const;

    // Function library: the position of the first function of a name, or -1.
    void AddedFunction(int nSym, int nAt);
    void ClearedLibrary();
    int FindFunction(int nSym) const;

    // The stack: locals by name, marks as no name.
    void Pushed(const CVariable* pEntry, long nAt);
    void Popped(const CVariable* pEntry);
    void ClearedStack();
    // The position of the latest entry of that name on the stack, or -1.
    long Latest(int nSym) const;
    // Where the innermost mark stands (any mark, or only a frame mark), or -1.
    long Bound(bool bAnyMark) const;

private:
    using FirstOfName = std::unordered_map<int, CVariable*>;
    FirstOfName& ListOf(int nKind);

    FirstOfName m_mapInput;
    FirstOfName m_mapOutput;
    FirstOfName m_mapGlobal;
    std::unordered_map<int, int> m_mapLibrary;
    NameStack m_stackNames;
    std::vector<long> m_vMarks;
    std::vector<long> m_vFrameMarks;
};
