// Running a compiled block: expressions, statements, scopes, calls and errors.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "script/Expression.h"
#include "script/RunFlag.h"
#include "script/SimulationStack.h"
#include "model/CVariable.h"
#include "TestHooks.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();

struct RunCase {
    const char* pBody;      // module body
    const char* pExtra;     // further top-level items
    int nResult;            // outcome of the run
    double dY;              // y after the run
    const char* pMessage;   // the one message expected, or ""
};

// y, z and x are outputs; u an input; k and g globals.
std::unique_ptr<CBlockUnit> Compile(const RunCase& c)
{
    // Wraps the body in a module with outputs y, z and x, input u, and globals k and g, then
    // appends pExtra.
    std::string sScript = std::string("module [y, z, x] = M(u) { ") + c.pBody + " }\nvar k, g;\n" + c.pExtra;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript(sScript);
    // The compile must succeed, so every failure these cases expect is a run-time one.
    EXPECT_EQ(pBlock->m_bError, 0) << sScript;
    return pBlock;
}

void ExpectRun(const RunCase& c)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = Compile(c);
    // Clears compile-time warnings, so only messages from the run are counted.
    log.Clear();
    EXPECT_EQ(RunOnce(*pBlock), c.nResult) << c.pBody;
    // m_bError is set exactly when the run returns 0.
    EXPECT_EQ(pBlock->m_bError, !c.nResult) << c.pBody;
    double dY = ValueOf(*pBlock, "y");
    // NaN compares unequal to itself, so an expected NaN is checked with isnan.
    if (std::isnan(c.dY)) EXPECT_TRUE(std::isnan(dY)) << c.pBody;
    else EXPECT_EQ(dY, c.dY) << c.pBody;
    if (*c.pMessage == '\0') {
        // gtest streams the message only when the expectation fails, and then Messages()[0]
        // exists.
        EXPECT_TRUE(log.Messages().empty()) << c.pBody << ": " << log.Messages()[0].sText;
        return;
    }
    ASSERT_EQ(log.Messages().size(), 1u) << c.pBody;
    const RecordedMessage& msg = log.Messages()[0];
    EXPECT_EQ(msg.sText, c.pMessage) << c.pBody;
    // RunTimeLocationTest checks the exact places.
    EXPECT_GT(msg.nLine, 0u) << c.pBody;
    EXPECT_GT(msg.nColumn, 0u) << c.pBody;
    EXPECT_EQ(msg.sBlock, "M") << c.pBody;
}

const char* const kFact = "function r = fact(n) { r = 1; if (n > 1) r = n * fact(n - 1); }";
const char* const kTwo = "function r = two(a, b) { r = a + b; }";
const char* const kDigits = "function r = one() { g = g * 10 + 1; r = 1; }\n"
                            "function r = two() { g = g * 10 + 2; r = 2; }";

TEST(Exec, ExpressionsAndCalls)
{
    // Too few arguments to a built-in is an error, but sin(0, 5) runs: extra arguments to a
    // built-in are accepted. Script functions reject both too few and too many. A script function
    // named sin does not replace the built-in: sin(0) still gives 0.
    const RunCase vCases[] = {
        {"y = sin();", "", 0, 0, "Error: Function sin takes 1 parameter at simulated time 0 s.\n"},
        {"y = log10();", "", 0, 0, "Error: Function log10 takes 1 parameter at simulated time 0 s.\n"},
        {"y = sin(0, 5);", "", 1, 0, ""},
        {"y = abs(- 2.5) + floor(1.5) * 10 + ceil(1.2) * 100;", "", 1, 212.5, ""},
        {"y = g2(1);", "", 0, 0, "Error: Function 'g2' not implemented at simulated time 0 s.\n"},
        {"y = g2(q);", "", 0, 0, "Error: Variable 'q' not defined at simulated time 0 s.\n"},
        {"y = g2(h(1));", "", 0, 0, "Error: Function 'h' not implemented at simulated time 0 s.\n"},
        {"y = two(1);", kTwo, 0, 0, "Error: Function 'two' parameter mismatch at simulated time 0 s.\n"},
        {"y = two(1, 2, 3);", kTwo, 0, 0, "Error: Function 'two' parameter mismatch at simulated time 0 s.\n"},
        {"y = two(1, 2);", kTwo, 1, 3, ""},
        {"y = 1 / 0;", "", 1, kInf, ""},
        {"y = (0/0) == (0/0);", "", 1, 0, ""},
        {"y = !(0/0);", "", 1, 0, ""},
        {"y = (0/0) && 1;", "", 1, 1, ""},
        {"z = 0/0; y = z < 1 || z > 1 || z == z || z <= z || z >= z;", "", 1, 0, ""},
        {"y = sqrt(-1);", "", 1, std::nan(""), ""},
        {"y = 2 ^ 0.5;", "", 1, std::pow(2, 0.5), ""},
        {"y = -2 ^ 2;", "", 1, 4, ""},
        {"x = 2; y = -x ^ 2;", "", 1, -4, ""},
        {"q = 5;", "", 0, 0, "Error: Variable 'q' not defined at simulated time 0 s.\n"},
        {"y = fact(5);", kFact, 1, 120, ""},
        {"y = z = 3; y = y + z;", "", 1, 6, ""},
        {"y = 10; y += 2; y -= 4; y *= 3; y /= 8;", "", 1, 3, ""},
        {"TIME = 5; DTIME = 2; y = TIME * DTIME;", "", 1, 10, ""},
        {"y = sin(0);", "function r = sin(a) { r = 7; }", 1, 0, ""},
        {"y = one() + two(); y = g;", kDigits, 1, 21, ""},
        {"y = 0 && one(); y = g;", kDigits, 1, 1, ""},
        {"var t = 1; y = f();", "function r = f() { r = t; }", 0, 0, "Error: Variable 't' not defined at simulated time 0 s.\n"},
        {"y = f(1);", "function r = f(r) { r = 1; }", 0, 0, "error: redefinition of variable 'r' at simulated time 0 s.\n"},
        {"k = 4; y = f(2); y = y + k;", "function r = f(a) { a = a * 10; k = a; r = a; }", 1, 40, ""},
        {"var a = 3; y = f(a) + a;", "function r = f(a) { a = a + 1; r = a; }", 1, 7, ""},
        {"u = 3; y = f(1);", "function r = f(a) { r = u + a; }", 1, 4, ""},
        // A variable operand is read when the evaluation reaches it, not when
        // the operator finally runs.
        {"k = 5; y = (k = 2) + k;", "", 1, 7, ""},
        {"k = 5; y = k + (k = 2);", "", 1, 4, ""},
        {"k = 1; y = two(k, k = 3);", kTwo, 1, 4, ""},
        {"k = 1; y = f(k);", "function r = f(a) { k = 10; r = a + k; }", 1, 11, ""},
        {"var c = 2; c += 1; y = c;", "", 1, 3, ""},
    };
    for (const RunCase& c : vCases) ExpectRun(c);
}

TEST(Exec, StatementsAndScopes)
{
    // var y, var k and var TIME clash with an output, a global and the engine's time. A braced
    // scope may still declare its own y, and it hides the output only inside the braces.
    const RunCase vCases[] = {
        {"", "", 1, 0, ""},
        {"for (k = 0; k < 3; k += 1) { var t = k; y += 1; }", "", 1, 3, ""},
        {"var x1; var x1;", "", 0, 0, "error: redefinition of variable 'x1' at simulated time 0 s.\n"},
        {"var y;", "", 0, 0, "error: redefinition of variable 'y' at simulated time 0 s.\n"},
        {"var k;", "", 0, 0, "error: redefinition of variable 'k' at simulated time 0 s.\n"},
        {"var TIME;", "", 0, 0, "error: redefinition of variable 'TIME' at simulated time 0 s.\n"},
        {"y = 5; { var y = 1; y = 2; }", "", 1, 5, ""},
        {"var a = 1; { var a = 2; y = a; } y = y * 10 + a;", "", 1, 21, ""},
        {"{ var a = 1; } y = a;", "", 0, 0, "Error: Variable 'a' not defined at simulated time 0 s.\n"},
        {"if (0/0) y = 1;", "", 1, 1, ""},
        {"if (0) y = 1; else y = 2;", "", 1, 2, ""},
        {"if (1) { y = 1; } else y = 2;", "", 1, 1, ""},
        {"if (0) { y = 1; } else { y = 3; }", "", 1, 3, ""},
        {"if (0) y = 1; else { y = 4; }", "", 1, 4, ""},
        {"while (0) { y = 1; }", "", 1, 0, ""},
        {"for (k = 7; k < 3; k += 1) y = 1; y = k;", "", 1, 7, ""},
        {"k = 0; while (k < 5) k += 1; y = k;", "", 1, 5, ""},
        {"for (k = 0; k < 4; k += 1) y += k;", "", 1, 6, ""},
        {"y = 1; z = 2; q = 3; y = 4;", "", 0, 1, "Error: Variable 'q' not defined at simulated time 0 s.\n"},
        {"var a = 1, b = a + 1; y = b;", "", 1, 2, ""},
        {"var a = a + 1; y = a;", "", 1, 1, ""},
        {"var a, b = 2, a;", "", 0, 0, "error: redefinition of variable 'a' at simulated time 0 s.\n"},
        {"k = 0; while (k < 2) { var t = 1; k += t; } y = k;", "", 1, 2, ""},
        {"for (k = 0; k < 2; k += 1) { var k = 5; y += 1; }", "", 1, 1, ""},  // step and test see the inner k
        // Closing a scope uncovers the binding the inner one hid, also after
        // a call generated in place with a parameter of the same name.
        {"var a = 1; { var a = 2; { var a = 3; y = a; } y = y * 10 + a; } y = y * 10 + a;", "", 1, 321, ""},
        {"var a = 1; { var a = 2; y = f(a); y = y * 10 + a; } y = y * 10 + a;", "function r = f(a) { r = a + 1; }",
         1, 321, ""},
    };
    for (const RunCase& c : vCases) ExpectRun(c);
}

TEST(Exec, LocalsLastOneStepGlobalsPersist)
{
    MessageLog log;
    // t starts from zero on every run, so y stays 1, while the global k reaches 3 after three
    // runs.
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [y, z] = M() { var t; t += 1; y = t; k += 1; z = k; }\nvar k;");
    for (int i = 0; i < 3; i++) ASSERT_EQ(RunOnce(*pBlock), 1);
    EXPECT_EQ(ValueOf(*pBlock, "y"), 1);
    EXPECT_EQ(ValueOf(*pBlock, "z"), 3);
}

// The failure comes two calls deep in a recursion, with scopes open.
TEST(Exec, FailedRunLeavesNothingForTheNextStep)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [y] = M(u) { var t = 5; { var s; y = f(u) + t; } }\n"
                                                       "function r = f(a) { r = 0; if (a > 0) r = a + f(a - 1); if (a > 3) r = q; }");
    log.Clear();  // of the compile's warning about q
    pBlock->GetVariable("u")->m_dValue = 5;
    EXPECT_EQ(RunOnce(*pBlock), 0);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].sText, "Error: Variable 'q' not defined at simulated time 0 s.\n");
    pBlock->GetVariable("u")->m_dValue = 3;
    EXPECT_EQ(RunOnce(*pBlock), 1);
    EXPECT_EQ(ValueOf(*pBlock, "y"), 3 + 2 + 1 + 5);
    EXPECT_EQ(pBlock->m_bError, 0);
}

// A call the compiler generates in place counts towards the depth limit too.
TEST(Exec, SmallFunctionCalledAtTheDepthLimitFails)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript(
        "module [y] = M(u) { y = down(u); }\n"
        "function r = down(n) { r = 0; if (n > 0) r = 1 + down(n - 1); else r = id(n); }\n"
        "function r = id(a) { r = a; }");
    int nResult = 0;
    // The chain holds kMaxCallDepth - 1 calls of down plus one call of id, so it stays within the
    // limit. One more level puts id past the limit.
    pBlock->GetVariable("u")->m_dValue = kMaxCallDepth - 2;
    RunWithSimulationStack([&] { nResult = RunOnce(*pBlock); });
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(ValueOf(*pBlock, "y"), kMaxCallDepth - 2);
    pBlock->GetVariable("u")->m_dValue = kMaxCallDepth - 1;
    RunWithSimulationStack([&] { nResult = RunOnce(*pBlock); });
    EXPECT_EQ(nResult, 0);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].sText, "Error: Function 'id' recursion too deep at simulated time 0 s.\n");
}

TEST(Exec, DeepRecursionWorksAndEndlessRecursionFails)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock =
        CompileScript("module [y] = M(u) { y = down(u); }\nfunction r = down(n) { r = 0; if (n > 0) r = 1 + down(n - 1); }");
    pBlock->GetVariable("u")->m_dValue = kMaxCallDepth - 1;
    int nResult = 0;
    RunWithSimulationStack([&] { nResult = RunOnce(*pBlock); });
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(ValueOf(*pBlock, "y"), kMaxCallDepth - 1);
    EXPECT_TRUE(log.Messages().empty());

    pBlock->GetVariable("u")->m_dValue = 1e9;
    RunWithSimulationStack([&] { nResult = RunOnce(*pBlock); });
    EXPECT_EQ(nResult, 0);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].sText, "Error: Function 'down' recursion too deep at simulated time 0 s.\n");
    EXPECT_EQ(log.Messages()[0].nLine, 2u);
    EXPECT_EQ(log.Messages()[0].nColumn, 53u);
}

// Stop clears the run flag while a script loops forever or recurses without end.
TEST(Exec, EndlessLoopEndsWhenTheRunIsStopped)
{
    const char* const vBodies[] = {"while (1) x = x;", "while (1) { x = x; }", "for (k = 0; 1; k += 1) x = x;",
                                   "for (k = 0; 1; k += 1) { x = x; }", "y = f();", "y = g(60);"};
    for (const char* pBody : vBodies) {
        MessageLog log;
        std::unique_ptr<CBlockUnit> pBlock = CompileScript(std::string("module [x, y] = M() { ") + pBody +
                                                           " }\nvar k;\nfunction r = f() { while (1) r = 1; }\n"
                                                           "function r = g(n) { r = 0; if (n > 0) r = g(n - 1) + g(n - 1); }");
        g_bRun = true;
        // g_bWatchRun makes running scripts check g_bRun, which the stopper clears after 20 ms.
        g_bWatchRun = true;
        std::thread stopper([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            g_bRun = false;
        });
        EXPECT_EQ(RunOnce(*pBlock), 0) << pBody;
        stopper.join();
        g_bWatchRun = false;
        // A stopped run fails with m_bError set, but adds no message.
        EXPECT_TRUE(log.Messages().empty()) << pBody;
        EXPECT_EQ(pBlock->m_bError, 1) << pBody;
    }
}

TEST(Exec, LoopsIgnoreTheRunFlagOutsideARun)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [y] = M() { for (k = 0; k < 3; k += 1) y += 1; }\nvar k;");
    // g_bWatchRun stays false here, so the cleared g_bRun does not stop the loop.
    g_bRun = false;
    EXPECT_EQ(RunOnce(*pBlock), 1);
    EXPECT_EQ(ValueOf(*pBlock, "y"), 3);
}

}  // namespace

namespace {

TEST(Exec, LongExpressionsDoNotExhaustTheStack)
{
    std::string sSum = "y = a";
    // This builds 300001 terms of a joined by +, so y equals 300001 when a is 1.
    for (int i = 0; i < 300000; i++) sSum += "+a";
    MessageLog log;
    std::unique_ptr<CBlockUnit> pSum = CompileScript("module [y] = M(a) { " + sSum + "; }");
    pSum->GetVariable("a")->m_dValue = 1;
    EXPECT_EQ(RunOnce(*pSum), 1);
    EXPECT_EQ(ValueOf(*pSum, "y"), 300001);
    EXPECT_TRUE(log.Messages().empty());
}

// Nested operands, calls and braced bodies, thousands of levels deep.
TEST(Exec, DeeplyNestedScriptsCompileAndRun)
{
    std::string sNegations, sCalls, sCallsEnd, sIfs, sIfsEnd;
    // 4000 negations cancel, leaving a = 3. abs, nested 2000 deep around -a, gives 3. So y = 6.
    // All 600 nested ifs on a = 3 pass, so z is set to 2.
    for (int i = 0; i < 4000; i++) sNegations += "- ";
    for (int i = 0; i < 2000; i++) {
        sCalls += "abs(";
        sCallsEnd += ")";
    }
    for (int i = 0; i < 600; i++) {
        sIfs += "if (a) { ";
        sIfsEnd += "} ";
    }
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [y, z] = M(a) { y = " + sNegations + "a + " + sCalls +
                                                       "- a" + sCallsEnd + "; " + sIfs + "z = 2; " + sIfsEnd + "}");
    ASSERT_EQ(pBlock->m_bError, 0);
    pBlock->GetVariable("a")->m_dValue = 3;
    EXPECT_EQ(RunOnce(*pBlock), 1);
    EXPECT_EQ(ValueOf(*pBlock, "y"), 6);
    EXPECT_EQ(ValueOf(*pBlock, "z"), 2);
    EXPECT_TRUE(log.Messages().empty());
}

}  // namespace

namespace {

// A long argument list binds in order, to a script function and to a built-in.
TEST(Exec, LongArgumentListsBindInOrder)
{
    std::string sParams = "p0", sArgs = "0";
    // There are 150 parameters, p0 to p149. last() gives 149 * 1000 + 0 + 1 = 149001. abs takes
    // only its first argument, -7, and ignores the 150 extras, giving 7.
    for (int i = 1; i < 150; i++) {
        sParams += ", p" + std::to_string(i);
        sArgs += ", " + std::to_string(i);
    }
    MessageLog log;
    std::unique_ptr<CBlockUnit> pBlock = CompileScript("module [y, z] = M() { y = last(" + sArgs + "); z = abs(- 7, " +
                                                       sArgs + "); }\nfunction r = last(" + sParams + ") { r = p149 * 1000 + p0 + p1; }");
    EXPECT_EQ(RunOnce(*pBlock), 1);
    EXPECT_EQ(ValueOf(*pBlock, "y"), 149001);
    EXPECT_EQ(ValueOf(*pBlock, "z"), 7);
    EXPECT_TRUE(log.Messages().empty());
}

}  // namespace
