#pragma once

#include <unordered_map>
#include <vector>

class CVariable;
class CBlockUnit;

// The names of one block's lists and library, so a lookup walks no list. Built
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

private:
    using FirstOfName = std::unordered_map<int, CVariable*>;
    FirstOfName& ListOf(int nKind);

    FirstOfName m_mapInput;
    FirstOfName m_mapOutput;
    FirstOfName m_mapGlobal;
    std::unordered_map<int, int> m_mapLibrary;
};
