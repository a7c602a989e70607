// The script layer hosted by something other than a block: whatever a script
// declares, reads, writes and reports goes through its host.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/Code.h"
#include "script/CodeGenerator.h"
#include "script/Lexical.h"
#include "script/Machine.h"
#include "script/ScriptHost.h"
#include "script/Statement.h"
#include "script/Symbols.h"
#include "Syntax.hpp"

namespace {

// A message as the host received it.
struct HostMessage {
    unsigned nLine;
    unsigned nColumn;
    std::string sText;
};

// Ports and globals are plain named cells; functions a list of definitions.
class PlainHost final : public ScriptHost {
public:
    PlainHost() = default;
    PlainHost(const PlainHost&) = delete;
    PlainHost& operator=(const PlainHost&) = delete;

    // The host owns the trees handed to SetModule and SetFunction and frees them.
    ~PlainHost()
    {
        if (m_pModule != nullptr) stmt_free(m_pModule);
        for (const auto& fn : m_vFunctions) stmt_free(fn.second);
    }

    // A name counts as taken once it is declared as a port or global.
    bool NameTaken(const char* pName) const override { return m_mapCells.count(sym_find(pName)) != 0; }
    void AddModuleInput(const char* pName) override { Declare("input", pName); }
    void AddModuleOutput(const char* pName) override { Declare("output", pName); }
    void AddGlobal(const char* pName) override { Declare("global", pName); }

    // A colour is accepted only for a declared name.
    bool SetPortColor(const char* pName, int nColor) override
    {
        if (!NameTaken(pName)) return false;
        m_mapColors[pName] = nColor;
        return true;
    }

    bool SetModule(const char*, stmt* pBody) override
    {
        // Only the first module is kept; a second one returns false.
        if (m_bModule) return false;
        m_bModule = true;
        m_pModule = pBody;
        return true;
    }

    void SetFunction(const char* pName, stmt* pDefinition) override
    {
        // Appending means that FindFunction returns the first definition of a repeated name.
        m_vFunctions.emplace_back(sym_intern(pName), pDefinition);
    }

    const stmt* GetFunction(const char* pName) const override
    {
        const int nAt = FindFunction(sym_find(pName));
        return nAt >= 0 ? m_vFunctions[static_cast<size_t>(nAt)].second : nullptr;
    }

    const stmt* ModuleBody() const override { return m_pModule; }
    size_t FunctionCount() const override { return m_vFunctions.size(); }
    const stmt* FunctionDefinition(size_t nIndex) const override { return m_vFunctions[nIndex].second; }

    int FindFunction(int nSym) const override
    {
        for (size_t i = 0; i < m_vFunctions.size(); i++)
            if (m_vFunctions[i].first == nSym) return static_cast<int>(i);
        return -1;
    }

    double* FindCell(int nSym) const override
    {
        auto found = m_mapCells.find(nSym);
        return found != m_mapCells.end() ? &found->second : nullptr;
    }

    void Message(unsigned nLine, unsigned nColumn, const char* pText) override
    {
        m_vMessages.push_back(HostMessage{nLine, nColumn, pText});
    }

    // map::at throws for a name that was never declared.
    double& Cell(const char* pName) { return m_mapCells.at(sym_find(pName)); }

    std::vector<std::string> m_vDeclared;  // "kind name", in declaration order
    std::map<std::string, int> m_mapColors;
    std::vector<HostMessage> m_vMessages;

private:
    void Declare(const char* pKind, const char* pName)
    {
        m_vDeclared.push_back(std::string(pKind) + " " + pName);
        // Every declared cell starts at 0.
        m_mapCells[sym_intern(pName)] = 0;
    }

    mutable std::map<int, double> m_mapCells;  // nodes stay put, so cells may be handed out
    bool m_bModule = false;
    stmt* m_pModule = nullptr;
    std::vector<std::pair<int, stmt*>> m_vFunctions;
};

// Parses the script into the host; the code, or null when the parse failed.
std::unique_ptr<BlockCode> Compile(PlainHost& host, const std::string& sScript)
{
    // A failed parse gives null, with the scanner's or parser's message already delivered to the
    // host.
    if (!ParseScript(sScript.c_str(), host)) return nullptr;
    return GenerateCode(host);
}

TEST(ScriptHost, ScriptDeclaresIntoTheHostAndRunsOnItsCells)
{
    PlainHost host;
    std::unique_ptr<BlockCode> pCode =
        Compile(host, "module [y : 0xFF0000] = M(u) { y = twice(u) + fact(u) + g; g += 1; }\n"
                      "var g;\n"
                      "function r = twice(x) { r = 2 * x; }\n"
                      "function r = fact(n) { r = 1; if (n > 1) r = n * fact(n - 1); }");
    ASSERT_NE(pCode, nullptr);
    EXPECT_TRUE(host.m_vMessages.empty());
    // The module's output y is declared first, then its input u, then the global g.
    EXPECT_EQ(host.m_vDeclared, (std::vector<std::string>{"output y", "input u", "global g"}));
    EXPECT_EQ(host.m_mapColors, (std::map<std::string, int>{{"y", 0xFF0000}}));

    host.Cell("u") = 3;
    host.Cell("g") = 10;
    ASSERT_EQ(RunBlockCode(*pCode, host), 1);
    // With u = 3, twice gives 6, fact(3) gives 6 and g is 10, so y is 22, and g then goes to 11.
    EXPECT_EQ(host.Cell("y"), 6 + 6 + 10);
    EXPECT_EQ(host.Cell("g"), 11);
    // The code holds the cells themselves: a value the host changes is read by the next run.
    host.Cell("u") = 4;
    ASSERT_EQ(RunBlockCode(*pCode, host), 1);
    // With u = 4, y is 8 + 24 + 11 = 43.
    EXPECT_EQ(host.Cell("y"), 8 + 24 + 11);
    EXPECT_EQ(host.Cell("g"), 12);
}

struct StageCase {
    const char* pStage;
    std::string sScript;
    bool bParses;         // else the message comes from the scanner or parser
    std::string sText;    // the one message
    unsigned nLine;
    unsigned nColumn;
};

TEST(ScriptHost, EveryStageReportsToTheHost)
{
    const std::string sLongName(300, 'x');
    // A message longer than 255 characters arrives as its first 255.
    const std::string sCut = ("Error: Function '" + sLongName + "' not implemented.\n").substr(0, 255);
    const StageCase vCases[] = {
        {"scanner", "module [] = M(x) { x = a b; }", false, "Error: syntax error near 'b'.\n", 1, 26},
        {"parser", "module [y, y] = M() { }", false, "Error: Output variable 'y' exists.\n", 1, 9},
        {"machine", "module [y] = M() { y = nothere(1); }", true, "Error: Function 'nothere' not implemented.\n", 1, 30},
        {"cut to 255", "module [y] = M() { y = " + sLongName + "(1); }", true, sCut, 1, 323},
    };
    for (const StageCase& c : vCases) {
        PlainHost host;
        std::unique_ptr<BlockCode> pCode = Compile(host, c.sScript);
        // Scanner and parser cases must fail to compile; machine cases must compile and fail only
        // when run.
        ASSERT_EQ(pCode != nullptr, c.bParses) << c.pStage;
        if (pCode != nullptr) {
            EXPECT_TRUE(host.m_vMessages.empty()) << c.pStage;
            EXPECT_EQ(RunBlockCode(*pCode, host), 0) << c.pStage;
        }
        // Each stage gives exactly one message, with the same place rule: the 23-character prefix
        // plus the 300-character name ends at column 323.
        ASSERT_EQ(host.m_vMessages.size(), 1u) << c.pStage;
        EXPECT_EQ(host.m_vMessages[0].sText, c.sText) << c.pStage;
        EXPECT_EQ(host.m_vMessages[0].nLine, c.nLine) << c.pStage;
        EXPECT_EQ(host.m_vMessages[0].nColumn, c.nColumn) << c.pStage;
    }
}

}  // namespace
