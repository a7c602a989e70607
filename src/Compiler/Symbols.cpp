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
        const char* const vBuiltIns[] = {"", "sin", "asin", "cos", "acos", "tan", "atan", "exp",
                                         "log", "log10", "sqrt", "ceil", "floor", "abs"};
        for (const char* pName : vBuiltIns) Add(pName);
    }

    int Add(std::string_view sName)
    {
        int nId = static_cast<int>(ids.size());
        ids.emplace(names.emplace_back(sName), nId);
        return nId;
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
    auto found = table.ids.find(pName);
    return found != table.ids.end() ? found->second : table.Add(pName);
}
