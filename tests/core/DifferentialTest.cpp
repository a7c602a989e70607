// The block's evaluator against the plain reference evaluator: after every
// step the same result, the same port and global values bit for bit and the
// same messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <limits>

#include "script/RunFlag.h"
#include "script/SimulationStack.h"
#include "model/CVariable.h"
#include "engine/Watchdog.h"
#include "RandomScript.h"
#include "ReferenceEvaluator.h"
#include "SameValue.h"
#include "TestHooks.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Each step's inputs and times, reaching NaN, infinity and -0 as well.
struct StepInputs {
    double dU, dV, dTime, dDTime;
};

const StepInputs kSteps[] = {
    {0, 1, 0, 0.01},
    {2.5, -3, 0.01, 0.01},
    {kNaN, kInf, 0.02, 0.005},
    {-0.0, 1e6, 0.025, 0.02},
};

struct Outcome {
    int nResult;
    int bError;
    std::vector<std::pair<std::string, double>> vValues;  // every port and global
    std::vector<RecordedMessage> vMessages;
};

bool SameNamedValue(const std::pair<std::string, double>& a, const std::pair<std::string, double>& b)
{
    return a.first == b.first && SameValue(a.second, b.second);
}

bool SameMessage(const RecordedMessage& a, const RecordedMessage& b)
{
    return a.sBlock == b.sBlock && a.nLine == b.nLine && a.nColumn == b.nColumn && a.sText == b.sText;
}

bool Same(const Outcome& a, const Outcome& b)
{
    return a.nResult == b.nResult && a.bError == b.bError &&
           std::equal(a.vValues.begin(), a.vValues.end(), b.vValues.begin(), b.vValues.end(), SameNamedValue) &&
           std::equal(a.vMessages.begin(), a.vMessages.end(), b.vMessages.begin(), b.vMessages.end(), SameMessage);
}

std::ostream& operator<<(std::ostream& os, const Outcome& o)
{
    os << "result " << o.nResult << ", error flag " << o.bError << "\n";
    for (const auto& [sName, dValue] : o.vValues)
        os << "  " << sName << " = " << std::setprecision(17) << dValue << " (0x" << std::hex << Bits(dValue)
           << std::dec << ")\n";
    for (const RecordedMessage& msg : o.vMessages)
        os << "  message " << msg.sBlock << ":" << msg.nLine << ":" << msg.nColumn << " " << msg.sText;
    return os;
}

void SetInputs(CBlockUnit& block, const StepInputs& in)
{
    block.m_vInput[0]->m_dValue = in.dU;
    block.m_vInput[1]->m_dValue = in.dV;
    block.GetVariable("TIME")->m_dValue = in.dTime;
    block.GetVariable("DTIME")->m_dValue = in.dDTime;
}

Outcome Capture(const CBlockUnit& block, int nResult, const MessageLog& log)
{
    Outcome o{nResult, block.m_bError, {}, log.Messages()};
    for (const std::vector<CVariable*>* pList : {&block.m_vInput, &block.m_vOutput, &block.m_vGlobal})
        for (const CVariable* pVar : *pList) o.vValues.emplace_back(pVar->m_sName, pVar->m_dValue);
    return o;
}

Outcome RunEvaluator(CBlockUnit& block, const StepInputs& in, MessageLog& log)
{
    SetInputs(block, in);
    log.Clear();
    int nResult = block.Execute(in.dTime, in.dDTime);
    return Capture(block, nResult, log);
}

// As Execute runs a function block, with the reference in place of ExecuteBlock.
Outcome RunReference(CBlockUnit& block, const StepInputs& in, MessageLog& log)
{
    SetInputs(block, in);
    log.Clear();
    int nResult = ReferenceExecuteBlock(&block, in.dTime);
    block.m_bError = !nResult;
    return Capture(block, nResult, log);
}

// Runs each script of the list as a watched run on the simulation's stack,
// stopped once it has taken far longer than any takes, even under a
// sanitizer: an evaluator that loops where the reference ends then fails the
// test instead of hanging it.
template <typename Each>
void RunEachWatched(size_t nScripts, Each runScript)
{
    Watchdog deadline(30);
    g_bWatchRun = true;
    RunWithSimulationStack([&] {
        for (size_t i = 0; i < nScripts; i++) {
            deadline.Rearm();
            g_bRun = true;
            runScript(i);
        }
    });
    g_bWatchRun = false;
    g_bRun = false;
}

// Runs the script both ways for every step and reports the first difference;
// collects the steps' outcomes for the caller.
void ExpectSameRuns(const std::string& sScript, std::vector<Outcome>* pOutcomes = nullptr)
{
    MessageLog log;
    std::unique_ptr<CBlockUnit> pOwn = CompileScript(sScript);
    std::unique_ptr<CBlockUnit> pReference = CompileScript(sScript);
    ASSERT_EQ(pOwn->m_bError, 0) << sScript;
    // Names nothing provides are warned about, and still run as the reference runs them.
    for (const RecordedMessage& msg : log.Messages()) ASSERT_EQ(msg.sText.rfind("Warning: ", 0), 0u) << sScript << "\n" << msg.sText;
    ASSERT_EQ(pOwn->m_vInput.size(), 2u) << sScript;
    for (size_t nStep = 0; nStep < std::size(kSteps); nStep++) {
        Outcome own = RunEvaluator(*pOwn, kSteps[nStep], log);
        Outcome reference = RunReference(*pReference, kSteps[nStep], log);
        if (RunStopped()) {
            ADD_FAILURE() << "no end in time, step " << nStep << " of:\n" << sScript;
            return;
        }
        if (!Same(own, reference)) {
            ADD_FAILURE() << "script:\n" << sScript << "\nstep " << nStep << "\nevaluator: " << own
                          << "reference: " << reference;
            return;
        }
        if (pOutcomes != nullptr) pOutcomes->push_back(own);
    }
}

std::string Script(const std::string& sBody, const std::string& sFunctions)
{
    return "module [y, z] = M(u, v) { " + sBody + " }\nvar k, g, h;\n" + sFunctions;
}

const char* const kTwo = "function r = two(a, b) { r = a + b; }";
const char* const kDigits = "function r = one() { g = g * 10 + 1; r = 1; }\n"
                            "function r = two() { g = g * 10 + 2; r = 2; }";
const char* const kDown = "function r = down(n) { r = 0; if (n > 0) r = 1 + down(n - 1); }";

TEST(Differential, TrickyScripts)
{
    const std::string sLongName(300, 'n');
    const std::pair<std::string, std::string> vCases[] = {
        // Order of evaluation: right operand first, arguments left to right,
        // no short cut for && and ||.
        {"y = (k = 2) + k; z = k + (k = 3);", ""},
        {"y = two((g = 1), (g = g * 10 + 2)); z = g;", kTwo},
        {"y = one() + two(); z = 0 && one(); h = 1 || two(); y = g;", kDigits},
        {"y = abs(- 7, (g = 3)); z = g; h = sin();", ""},
        {"y = two((g = 5)); z = 1;", kTwo},
        {"y = two(1, 2, (g = 4));", kTwo},
        {"y = nof((g = 9));", ""},
        {"q += (g = 4);", ""},
        {"y = " + sLongName + ";", ""},
        // Values: NaN, infinities, -0 and the inputs that carry them.
        {"y = 0 / 0; z = !y; g = log(-1) && 1; h = (y == y) + (y < 1) * 2;", ""},
        {"y = -v ^ 2; z = - (u / 0); g = (-8) ^ (1 / 3); h = (1 / 0) - (1 / 0);", ""},
        {"y = u * v; z = u / v; g = u ^ 0; h = -u;", ""},
        {"y = TIME * 100 + DTIME; TIME = 5; z = TIME; u = u * 2; h = u;", ""},
        {"y += 1; z = y * 2; k += u; g = k;", ""},
        // Definitions and scopes.
        {"var a = a + 1; { var a = a + 10; y = a; } z = a;", ""},
        {"var a = 1; { var a = 2; { var a = 3; y = a; } z = a; } g = a;", ""},
        {"{ var u = 3, y = u; z = y; } g = u;", ""},
        {"var u;", ""},
        {"var a, b = a + 1, a;", ""},
        {"{ var a = 1; } y = a;", ""},
        {"var t = 1; { var s; if (u > 0) y = q; } z = t;", ""},
        // Loops: the step and the next test see the body's definitions.
        {"for (k = 0; k < 2; k += 1) { var k = 5; y += 1; }", ""},
        {"var s = 1; for (k = 0; k < 5; k += s) { var s = 2; y += 1; } z = s;", ""},
        {"for (k = 0; k < 3; k += d) { var d = 2; } y = k;", ""},
        {"var c = 0; while (c < 3) { var d = 1; c += d; } y = c; while (c < 5) c += 1; z = c;", ""},
        {"for (k = 0; k < 3; k += 1) y = y * 2 + k;", ""},
        {"for (k = 0; k < 3; k += 1) { var t = k; if (k == 2) y = q; }", ""},
        // Every form of if, NaN counting as true.
        {"if (u) { var y = 1; z = y; } else y = 2;", ""},
        {"if (u) y = 1; else { var y = 3; z = y; } if (v) z += 1; else z -= 1;", ""},
        {"if (v > 0) { y = 1; } else { y = 2; } if (u) z = 4; if (u > 1) { z = 5; }", ""},
        {"if ((g = u) > 1) y = 1; else { var g = 2; y = g; } z = g;", ""},
        // Script functions: shadowing, globals, results, errors.
        {"y = f(2) + k; z = g;", "function r = f(k) { g = k * 10; k = k + 1; r = k; }"},
        {"y = dbl(3) + y;", "function y = dbl(a) { y = a * 2; }"},
        {"var t = 1; y = f();", "function r = f() { r = t; }"},
        {"y = f(1);", "function r = f(r) { r = 1; }"},
        {"y = f(); z = f(1);", "function r = f() { r = 4; }"},
        {"y = sin(0) + 1;", "function r = sin(a) { r = 7; }"},
        {"y = f(u); z = u;", "function r = f() { u = 9; r = y; }"},
        {"y = f(u);", "function r = f(a) { { var r = 5; a = r; } r = a + 1; }"},
        {"y = outer(u, v); z = g;", "function r = outer(a, b) { var t = inner(b, a); r = t * 10 + a; }\n"
                                    "function r = inner(a, b) { r = a - b; g += 1; }"},
        {"y = sum(3) + k; z = g;", "function r = sum(n) { var k = 0; for (k = 0; k < n; k += 1) r += k; g = k; }"},
        {"y = even(u * 2 + 3);", "function r = even(n) { r = 1; if (n > 0) r = odd(n - 1); }\n"
                                 "function r = odd(n) { r = 0; if (n > 0) r = even(n - 1); }"},
        // The call depth limit, just within and just past it.
        {"y = down(u * 1000 + 10); z = down(v);", kDown},
        {"y = down(3999); z = down(4000);", kDown},
        // Arguments are counted before the depth: at the limit a miscount
        // still reports the mismatch.
        {"y = bad(3999); z = bad(2);", "function r = bad(n) { r = 0; if (n > 0) r = bad(n - 1); else r = bad(); }"},
    };
    RunEachWatched(std::size(vCases), [&](size_t i) { ExpectSameRuns(Script(vCases[i].first, vCases[i].second)); });
}

bool Mentions(const std::vector<Outcome>& vOutcomes, const char* pText)
{
    for (const Outcome& o : vOutcomes)
        for (const RecordedMessage& msg : o.vMessages)
            if (msg.sText.find(pText) != std::string::npos) return true;
    return false;
}

TEST(Differential, GeneratedScripts)
{
    const uint32_t kScripts = 400;
    std::vector<Outcome> vOutcomes;
    RunEachWatched(kScripts, [&](size_t i) { ExpectSameRuns(RandomScript(static_cast<uint32_t>(i + 1)), &vOutcomes); });
    // A generator that failed at every turn, or never, would test little.
    size_t nFailed = 0;
    for (const Outcome& o : vOutcomes) nFailed += o.nResult == 0;
    EXPECT_GT(nFailed, 0u);
    EXPECT_LT(nFailed, vOutcomes.size() / 2);
    for (const char* pText : {"not defined", "takes 1 parameter", "not implemented", "parameter mismatch",
                              "recursion too deep", "redefinition of variable"})
        EXPECT_TRUE(Mentions(vOutcomes, pText)) << pText;
}

TEST(Differential, GeneratorIsDeterministic)
{
    EXPECT_EQ(RandomScript(7), RandomScript(7));
    EXPECT_NE(RandomScript(7), RandomScript(8));
}

}  // namespace
