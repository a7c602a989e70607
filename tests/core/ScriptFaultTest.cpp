// Script faults found by the compile (names nothing provides) and located
// when they happen at run time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ScopedEnv.h"
#include "TestHooks.h"

namespace fs = std::filesystem;

namespace {

// An expected message with its 1-based line and column.
struct Said {
    unsigned nLine;
    unsigned nColumn;
    std::string sText;
};

// Renders every message as "line:column text" for the assertion output.
std::string Describe(const std::vector<RecordedMessage>& vMessages)
{
    std::string sAll;
    for (const RecordedMessage& msg : vMessages)
        sAll += std::to_string(msg.nLine) + ":" + std::to_string(msg.nColumn) + " " + msg.sText;
    return sAll;
}

void ExpectMessages(const std::vector<RecordedMessage>& vGot, const std::vector<Said>& vExpected, const char* pCase)
{
    // The ASSERT keeps the index loop inside both vectors. It returns only from this helper, so
    // the caller's loop goes on with the next case.
    ASSERT_EQ(vGot.size(), vExpected.size()) << pCase << "\n" << Describe(vGot);
    for (size_t i = 0; i < vGot.size(); i++) {
        EXPECT_EQ(vGot[i].nLine, vExpected[i].nLine) << pCase << ", message " << i;
        EXPECT_EQ(vGot[i].nColumn, vExpected[i].nColumn) << pCase << ", message " << i;
        EXPECT_EQ(vGot[i].sText, vExpected[i].sText) << pCase << ", message " << i;
    }
}

std::string UnknownVariable(const char* pName)
{
    return std::string("Warning: Variable '") + pName + "' is not declared; the run stops with an error if it gets here.\n";
}

std::string UnknownFunction(const char* pName)
{
    return std::string("Warning: Function '") + pName + "' is not defined; the run stops with an error if it gets here.\n";
}

// A folder of its own as the user's script library, with one file that
// declares a global and a function.
class UserLibrary {
public:
    // The folder stands in for XDG_DATA_HOME, and the test's include finds shared.txt under
    // corvane/Library in it.
    UserLibrary() : m_dir(fs::temp_directory_path() / ("corvane-faults-" + std::to_string(getpid())))
    {
        fs::create_directories(m_dir / "corvane" / "Library");
        std::ofstream(m_dir / "corvane" / "Library" / "shared.txt") << "var shared;\nfunction r = twice(x) { r = 2 * x; }\n";
    }
    ~UserLibrary() { fs::remove_all(m_dir); }
    std::string Path() const { return m_dir.string(); }

private:
    fs::path m_dir;
};

TEST(ScriptFaults, CompileWarnsAboutNamesNothingProvides)
{
    struct Case {
        const char* pName;
        const char* pScript;
        std::vector<Said> vWarnings;
    };
    // A column points at the name's last character: in "    z = 2 * uu;", uu spans columns 13 to
    // 14, giving 14.
    const Case kCases[] = {
        {"read", "module [z] = M(u)\n{\n    z = 2 * uu;\n}", {{3, 14, UnknownVariable("uu")}}},
        {"assigned", "module [z] = M(u)\n{\n    zz = u;\n}", {{3, 6, UnknownVariable("zz")}}},
        {"called", "module [q] = M()\n{\n    q = undefinedfn(3);\n}", {{3, 19, UnknownFunction("undefinedfn")}}},
        {"once per routine, at its first use", "module [z] = M()\n{\n    z = uu;\n    uu = uu + 1;\n}",
         {{3, 10, UnknownVariable("uu")}}},
        {"in text order across routines",
         "function r = f(a) { r = a + b; }\nmodule [z] = M(u) { z = f(u) + c; }\nfunction r = g() { r = d; }",
         {{1, 29, UnknownVariable("b")}, {2, 32, UnknownVariable("c")}, {3, 24, UnknownVariable("d")}}},
        {"a module's local is none of a function's",
         "module [z] = M() { var t = 1; z = f(); }\nfunction r = f() { r = t; }", {{2, 24, UnknownVariable("t")}}},
        {"ports, globals, TIME, DTIME and built-ins",
         "var g;\nmodule [y] = M(u) { g += DTIME; y = sin(TIME) + abs(u) + g; }", {}},
        {"locals declared later or in other braces",
         "module [y] = M() { y = t; var t = 1; { var s = 2; } y = s; }", {}},
        {"parameters, results and functions",
         "module [y] = M(u) { y = f(u, 2); }\nfunction r = f(a, b) { r = a * b + h(); }\nfunction q = h() { q = 1; }",
         {}},
        {"a local declared later in a function",
         "module [y] = M(u) { y = f(u); }\nfunction r = f(a) { r = a + c; var c = 1; }", {}},
    };
    // A fresh MessageLog for each case collects only that compile's messages.
    for (const Case& c : kCases) {
        MessageLog log;
        std::unique_ptr<CBlockUnit> pBlock = CompileScript(c.pScript);
        EXPECT_EQ(pBlock->m_bError, 0) << c.pName << ": a warning leaves the compile good";
        ExpectMessages(log.Messages(), c.vWarnings, c.pName);
    }
}

TEST(ScriptFaults, IncludedDeclarationsProvideNames)
{
    UserLibrary library;
    ScopedEnv dataHome("XDG_DATA_HOME", library.Path().c_str());
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock =
        CompileScript("include \"shared.txt\"\nmodule [y] = M(u) { shared += 1; y = twice(u) + other; }");
    EXPECT_EQ(pBlock->m_bError, 0);
    // shared and twice come from the include, so other is the only name warned about.
    ASSERT_EQ(log.Messages().size(), 1u) << Describe(log.Messages());
    EXPECT_EQ(log.Messages()[0].sText, UnknownVariable("other"));
}

// A script cut short by an error says only that: what its unread rest
// would have declared is not taken for missing.
TEST(ScriptFaults, NoWarningsAfterACompileError)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("function r = f() { r = g; }\nmodule [y] = M() { y = ; }\nvar g;");
    EXPECT_EQ(pBlock->m_bError, 1);
    ASSERT_EQ(log.Messages().size(), 1u) << Describe(log.Messages());
    EXPECT_EQ(log.Messages()[0].sText, "Error: syntax error near ';'.\n");
}

// The place is that of the name or call that failed, in the module body or
// in the function where it stands, whether the function is generated in
// place of its call or called.
TEST(ScriptFaults, RunTimeMessagesSayWhereAndWhen)
{
    const char* const kFunctions =
        "function r = small(a) { r = a + missing; }\n"
        "function r = down(n) { r = 0; if (n > 0) r = 1 + down(n - 1); if (n == 2) r = gone(n); }\n"
        "function r = two(a, b) { r = a + b; }";
    struct Case {
        const char* pBody;  // the module body's one line, line 3 of the script
        Said failure;
    };
    const Case kCases[] = {
        {"    y = 2 * uu;", {3, 14, "Error: Variable 'uu' not defined at simulated time 0.25 s.\n"}},
        {"    uu = 1;", {3, 6, "Error: Variable 'uu' not defined at simulated time 0.25 s.\n"}},
        {"    y = nothing(u);", {3, 15, "Error: Function 'nothing' not implemented at simulated time 0.25 s.\n"}},
        {"    y = two(u);", {3, 11, "Error: Function 'two' parameter mismatch at simulated time 0.25 s.\n"}},
        {"    y = sqrt();", {3, 12, "Error: Function sqrt takes 1 parameter at simulated time 0.25 s.\n"}},
        {"    var a; var a;", {3, 16, "error: redefinition of variable 'a' at simulated time 0.25 s.\n"}},
        {"    y = small(u);", {5, 39, "Error: Variable 'missing' not defined at simulated time 0.25 s.\n"}},
        {"    y = down(3);", {6, 82, "Error: Function 'gone' not implemented at simulated time 0.25 s.\n"}},
    };
    for (const Case& c : kCases) {
        const std::string sScript = std::string("module [y] = M(u)\n{\n") + c.pBody + "\n}\n" + kFunctions;
        MessageLog log;
        std::unique_ptr<CBlockUnit> pBlock = CompileScript(sScript);
        ASSERT_EQ(pBlock->m_bError, 0) << sScript;
        // Clear drops the compile's messages, so only those of the run are compared.
        log.Clear();
        // The run is at time 0.25, the time each expected message names.
        EXPECT_EQ(RunOnce(*pBlock, 0.25, 0.001), 0) << c.pBody;
        ExpectMessages(log.Messages(), {c.failure}, c.pBody);
    }
}

}  // namespace
