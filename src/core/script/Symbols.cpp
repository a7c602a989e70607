#include "script/Symbols.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Open addressing over slots that keep each name's hash, so a probe touches
// the name itself only when the hashes match: with very many names most
// lookups cost one cache miss for the slot and one for the name.
class SymbolTable {
public:
    std::mutex mutex;

    SymbolTable()
    {
        Intern("");  // SYM_NONE
        for (const char* pName : kBuiltInNames) Intern(pName);
    }

    int Intern(std::string_view sName)
    {
        const uint32_t nHash = Hash(sName);
        Slot& slot = Probe(sName, nHash);
        if (slot.nId != SYM_UNKNOWN) return slot.nId;
        const int nId = static_cast<int>(m_vNames.size());
        slot = Slot{nHash, nId};
        m_vNames.emplace_back(sName);
        if (m_vNames.size() * 2 > m_vSlots.size()) Grow();
        return nId;
    }

    int Find(std::string_view sName) { return Probe(sName, Hash(sName)).nId; }

private:
    struct Slot {
        uint32_t nHash = 0;
        int nId = SYM_UNKNOWN;  // SYM_UNKNOWN for a free slot
    };
    static constexpr size_t kFirstSlots = 64;  // a power of two
    std::vector<std::string> m_vNames{};        // by number
    std::vector<Slot> m_vSlots = std::vector<Slot>(kFirstSlots);  // at most half of them taken

    static uint32_t Hash(std::string_view sName)
    {
        uint32_t nHash = 2166136261u;  // FNV-1a
        for (char c : sName) nHash = (nHash ^ static_cast<unsigned char>(c)) * 16777619u;
        return nHash;
    }

    // The slot holding the name, or the free one where it belongs.
    Slot& Probe(std::string_view sName, uint32_t nHash)
    {
        const size_t nMask = m_vSlots.size() - 1;
        for (size_t i = nHash & nMask;; i = (i + 1) & nMask) {
            Slot& slot = m_vSlots[i];
            if (slot.nId == SYM_UNKNOWN) return slot;
            if (slot.nHash == nHash && m_vNames[static_cast<size_t>(slot.nId)] == sName) return slot;
        }
    }

    void Grow()
    {
        std::vector<Slot> vOld(m_vSlots.size() * 2);
        vOld.swap(m_vSlots);
        const size_t nMask = m_vSlots.size() - 1;
        for (const Slot& old : vOld) {
            if (old.nId == SYM_UNKNOWN) continue;
            size_t i = old.nHash & nMask;
            while (m_vSlots[i].nId != SYM_UNKNOWN) i = (i + 1) & nMask;
            m_vSlots[i] = old;
        }
    }
};

SymbolTable& Table()
{
    static SymbolTable table;
    return table;
}

}  // namespace

int sym_intern(const char* pName)
{
    SymbolTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.Intern(pName);
}

int sym_find(const char* pName)
{
    SymbolTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.Find(pName);
}
