#include "Compiler/Symbols.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct SymbolTable {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;

    SymbolTable()
    {
        const char* const vBuiltIns[] = {"sin", "asin", "cos", "acos", "tan", "atan", "exp",
                                         "log", "log10", "sqrt", "ceil", "floor", "abs"};
        ids[""] = SYM_NONE;
        for (const char* pName : vBuiltIns) ids.emplace(pName, static_cast<int>(ids.size()));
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
    return table.ids.emplace(pName, static_cast<int>(table.ids.size())).first->second;
}
