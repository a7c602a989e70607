/*
 * Keeps one process-wide table of interned names, built on first use and guarded by a mutex so
 * sym_intern and sym_find may be called from any thread. Interning a known name returns its
 * number, and a new name gets the next number in order.
 */
#include "Compiler/Symbols.h"

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Looked up by view, so a name already known costs no allocation.
struct SymbolTable {
    std::mutex mutex;
    std::deque<std::string> names;  // the keys' storage; a deque never moves them
    std::unordered_map<std::string_view, int> ids;

    SymbolTable()
    {
        // The order of this list gives each name the number of its constant in Symbols.h, counting
        // from SYM_NONE.
        const char* const vBuiltIns[] = {"", "sin", "asin", "cos", "acos", "tan", "atan", "exp",
                                         "log", "log10", "sqrt", "ceil", "floor", "abs"};
        for (const char* pName : vBuiltIns) Add(pName);
    }

    int Add(std::string_view sName)
    {
        int nId = static_cast<int>(ids.size());
        // emplace_back returns the stored string and the key is a view of it; ids.size() is the
        // next free number, so numbers run 0, 1, 2 without gaps.
        ids.emplace(names.emplace_back(sName), nId);
        return nId;
    }

    int Find(std::string_view sName) const
    {
        auto found = ids.find(sName);
        return found != ids.end() ? found->second : SYM_UNKNOWN;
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
    int nId = table.Find(pName);
    return nId != SYM_UNKNOWN ? nId : table.Add(pName);
}

int sym_find(const char* pName)
{
    SymbolTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.Find(pName);
}
