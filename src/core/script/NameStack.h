#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

// A stack of interned names whose latest entry of a name is found without a
// walk: each entry remembers the one of its name that it hides, and popping
// it uncovers that one again.
class NameStack {
public:
    // A name no interned name equals, for entries no lookup may find.
    static constexpr int kNoName = -1;
    static constexpr long kNone = -1;

    void Push(int nSym)
    {
        long nHidden = kNone;
        if (nSym != kNoName) {
            long& nLatest = m_mapLatest.try_emplace(nSym, kNone).first->second;
            nHidden = nLatest;
            nLatest = static_cast<long>(m_vEntries.size());
        }
        m_vEntries.push_back(Entry{nSym, nHidden});
    }

    void Pop()
    {
        const Entry top = m_vEntries.back();
        m_vEntries.pop_back();
        if (top.nSym == kNoName) return;
        if (top.nHidden == kNone) m_mapLatest.erase(top.nSym);
        else m_mapLatest[top.nSym] = top.nHidden;
    }

    // Clearing an empty map still wipes all its buckets: a block clears its
    // stack every step.
    void Clear()
    {
        m_vEntries.clear();
        if (!m_mapLatest.empty()) m_mapLatest.clear();
    }

    size_t Size() const { return m_vEntries.size(); }

    // The position of the latest entry of that name, or kNone.
    long Latest(int nSym) const
    {
        auto found = m_mapLatest.find(nSym);
        return found != m_mapLatest.end() ? found->second : kNone;
    }

private:
    struct Entry {
        int nSym;
        long nHidden;  // the position of the entry of the same name this one hides
    };
    std::vector<Entry> m_vEntries;
    std::unordered_map<int, long> m_mapLatest;
};
