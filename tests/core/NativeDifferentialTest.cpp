// Networks written as C and compiled against the engine running them: after
// every cycle the same outcome, every port and global the same bit for bit
// (any NaN matching any NaN) and the same failure message. All cases go into
// one C file and one compiler run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "script/RunFlag.h"
#include "script/SimulationStack.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "native/NativeLibrary.h"
#include "native/NativeNetwork.h"
#include "native/NetworkTranslator.h"
#include "engine/Watchdog.h"
#include "RandomScript.h"
#include "SameValue.h"
#include "TestHooks.h"

namespace fs = std::filesystem;

namespace {

// Drives M's inputs with values that reach NaN, the infinities and -0.
const char kFeed[] =
    "module [a, b] = Feed() { n += 1; a = n - 2; b = 1 / (n - 3);\n"
    "  if (n == 4) a = 0 / 0; if (n == 5) { a = -0; b = -1 / 0; } if (n > 5) a = 3000; }\nvar n;";

// The engine's first cycles, then uneven steps.
const std::pair<double, double> kCycles[] = {{0, 0}, {0, 0}, {0.001, 0.001}, {0.002, 0.001},
                                             {0.0025, 0.0005}, {1, 0.9975}, {1.5, 0.5}};

// One case: Feed's outputs linked to the inputs u and v of the script's block.
struct Case {
    // The script of the block under test, also printed with every failed assertion so the case can
    // be found.
    std::string sScript;
    // Owned by the case so the CVariable pointers in vVariables stay valid through both runs;
    // BuildCase replaces it.
    std::unique_ptr<CModelDoc> pDoc;
    // Filled by ExpectSameRuns, and only with variables whose probe path is not empty; each
    // pointer points into pDoc's blocks.
    std::vector<std::pair<const CVariable*, std::string>> vVariables;  // with their probe paths
};

// Returns false when the script's block has an error or does not have exactly two inputs;
// otherwise it returns what the document's check says.
bool BuildCase(Case& c)
{
    c.pDoc = std::make_unique<CModelDoc>();
    CModelDoc& doc = *c.pDoc;
    CBlockUnit* pFeed = AddFunctionBlock(doc, 40, kFeed);
    CBlockUnit* pBlock = AddFunctionBlock(doc, 240, c.sScript);
    // Checked before Connect, which indexes m_vInput[0] and m_vInput[1].
    if (pBlock->m_bError || pBlock->m_vInput.size() != 2) return false;
    Connect(doc, pFeed->m_vOutput[0], pBlock->m_vInput[0]);
    Connect(doc, pFeed->m_vOutput[1], pBlock->m_vInput[1]);
    // Update runs before Check, so the check sees the two new links.
    doc.Update();
    return doc.Check() != 0;
}

std::string Script(const std::string& sBody, const std::string& sFunctions)
{
    // For example, Script("y = u;", "") gives "module [y, z] = M(u, v) { y = u; }\nvar k, g,
    // h;\n", with any functions following the globals.
    return "module [y, z] = M(u, v) { " + sBody + " }\nvar k, g, h;\n" + sFunctions;
}

// down(n) recurses once per unit of n, so its depth follows its argument; the cases below use this
// to reach deep call chains.
const char* const kDown = "function r = down(n) { r = 0; if (n > 0) r = 1 + down(n - 1); }";

// What a translation could get wrong: operand order, the truth of NaN,
// -0, failures and their messages, scopes, calls generated in place or not,
// recursion and its bound, loops that end, a block's own TIME.
std::vector<std::string> TrickyScripts()
{
    // The last entry is written in full rather than through Script, because it declares TIME as a
    // global of its own.
    return {
        Script("y = u - v; z = v - u; g = u / v; h = v / u;", ""),
        Script("y = (k = 2) + k; z = k + (k = 3);", ""),
        Script("y = u ^ v; z = (-8) ^ (1 / 3); g = -u; h = 0 - u;", ""),
        Script("y = u < v; z = u >= v; g = u == u; h = (u == 0) + !u;", ""),
        Script("y = u && v; z = u || 0; g = !(u > 1); h = 0 / 0 && 1;", ""),
        Script("if (u) y = 1; else y = 2; if (u > v) z = 3; else z = 4; while (0) g = 5;", ""),
        Script("y = sin(u) + cos(v) + tan(u) + atan(v) + exp(u) + log(v) + log10(v);", ""),
        Script("y = asin(u) + acos(v); z = sqrt(u) + ceil(v) + floor(u) + abs(v);", ""),
        Script("y = sin(0.5) + exp(1) + log(3) + (2 ^ 0.5) + atan(7) + 10 ^ -3;", ""),
        Script("y = TIME * 1000 + DTIME; TIME = 5; z = TIME;", ""),
        Script("k += u; g = k * DTIME; h += g;", ""),
        Script("var a = a + 1; { var a = a + 10; y = a; } z = a;", ""),
        Script("for (k = 0; k < 3; k += 1) { var t = k; y = y * 2 + t; } z = k;", ""),
        Script("var c = 0; while (c < 4) { var d = 1; c += d; } y = c;", ""),
        Script("var x; var x;", ""),
        Script("y = 1; if (u > 1) y = nowhere; z = 2;", ""),
        Script("y = f(u); z = g;", "function r = f(a) { g += a; r = a * 2; }"),
        Script("y = f(u, v) - f(v, u);", "function r = f(a, b) { r = a - b; }"),
        Script("y = fib(v + 3);", "function r = fib(n) { r = n; if (n > 1) r = fib(n - 1) + fib(n - 2); }"),
        Script("y = down(u * 1000 + 10); z = down(v);", kDown),
        Script("y = down(3999); z = down(4000);", kDown),
        Script("y = sin(); z = 1;", ""),
        Script("y = nof(u);", ""),
        Script("y = f(1, 2);", "function r = f(a) { r = a; }"),
        Script("y = f(1);", "function r = f(r) { r = 1; }"),
        Script("y = f(2);", "function r = f(a) { var a = 1; r = a; }"),
        Script("y = " + std::string(300, 'n') + ";", ""),
        "module [y, z] = M(u, v) { TIME = u; y = TIME + DTIME; }\nvar TIME;",
    };
}

// Stops the one network under way when it runs far longer than any does.
std::atomic<NativeNetwork*> g_pRunning{nullptr};

// Runs both ways cycle by cycle; says where the first difference is.
void ExpectSameCycles(Case& c, NativeNetwork& network)
{
    // Collects the engine's messages; it is cleared every cycle so its first message belongs to
    // the current cycle.
    MessageLog log;
    c.pDoc->PreExecute();
    for (const auto& [dTime, dDTime] : kCycles) {
        g_bRun = true;
        log.Clear();
        // The engine runs first and the native network second, with the same time and step.
        const int bOk = c.pDoc->Execute(dTime, dDTime);
        const int bNativeOk = network.Step(dTime, dDTime);
        const std::string sWhere = "at time " + std::to_string(dTime) + " in:\n" + c.sScript;
        // The outcomes must match before any value is compared.
        ASSERT_EQ(bNativeOk, bOk) << sWhere;
        for (const auto& [pVar, sPath] : c.vVariables) {
            // Probe gives null for a path the network does not know.
            const double* pValue = network.Probe(sPath);
            ASSERT_NE(pValue, nullptr) << sPath;
            // Both bit patterns are printed because values such as 0 and -0, or two NaNs, print
            // alike but differ in their bits.
            ASSERT_TRUE(SameValue(*pValue, pVar->m_dValue))
                << sPath << " is " << *pValue << " (0x" << std::hex << Bits(*pValue) << "), not " << pVar->m_dValue
                << " (0x" << Bits(pVar->m_dValue) << std::dec << ") " << sWhere;
        }
        std::string sMessage;
        if (!log.Messages().empty()) {
            // Only the first message of the cycle is compared.
            const RecordedMessage& message = log.Messages().front();
            // Trailing newlines are trimmed: for "x\n\n", find_last_not_of gives 0 and substr
            // keeps "x". For text made only of newlines, npos + 1 wraps to 0 and the result is
            // empty.
            sMessage = message.sBlock + ":" + std::to_string(message.nLine) + ":" + std::to_string(message.nColumn) +
                       ": " + message.sText.substr(0, message.sText.find_last_not_of('\n') + 1);
        }
        // The failure text is empty when the engine logged nothing, so the native network must
        // report no failure either.
        ASSERT_EQ(network.Failure(), sMessage) << sWhere;
        // After a failed cycle the case ends; later cycles are not run.
        if (!bOk) return;
    }
}

class NativeDifferential : public testing::Test {
protected:
    void SetUp() override
    {
        if (!NativeLibrary::CompilerPresent()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
        // The folder is named after the process, so test processes running in parallel do not
        // share it.
        m_dir = fs::temp_directory_path() / ("corvane-native-test-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Compiles every case into one library and runs each both ways.
    void ExpectSameRuns(std::vector<Case>& vCases)
    {
        // Every case is appended to this one source under its own prefix, so a single compile
        // covers all of them.
        std::string sSource = NetworkTranslator::FileHead("the test cases");
        for (size_t i = 0; i < vCases.size(); i++) {
            Case& c = vCases[i];
            // An ASSERT here returns from ExpectSameRuns, which skips the compile.
            ASSERT_TRUE(BuildCase(c)) << "does not compile and check:\n" << c.sScript;
            NetworkTranslator translator;
            std::string sWhy;
            ASSERT_TRUE(translator.AppendNetwork(*c.pDoc, Namespace(i), sSource, sWhy)) << sWhy;
            for (const CBlockUnit* pBlock : c.pDoc->m_lBlockLst)
                for (const auto* pList : {&pBlock->m_vGlobal, &pBlock->m_vInput, &pBlock->m_vOutput})
                    for (const CVariable* pVar : *pList)
                        if (!translator.ProbePath(pVar).empty()) c.vVariables.emplace_back(pVar, translator.ProbePath(pVar));
        }
        const std::string sFile = (m_dir / "cases.c").string(), sLibrary = (m_dir / "cases.so").string();
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before Compile reads it.
        std::ofstream(sFile) << sSource;
        NativeLibrary library;
        std::string sWhy;
        ASSERT_TRUE(NativeLibrary::Compile({sFile}, sLibrary, sWhy)) << sWhy;
        ASSERT_TRUE(library.Load(sLibrary, sWhy)) << sWhy;
        // After 60 s the watchdog stops whichever network g_pRunning names. Rearm restarts the
        // count for each case.
        Watchdog deadline(60, [] {
            if (NativeNetwork* pNetwork = g_pRunning.load()) pNetwork->Stop();
        });
        g_bWatchRun = true;
        RunWithSimulationStack([&] {
            // HasFatalFailure ends the loop, because a failed ASSERT only returns from the
            // function it is in.
            for (size_t i = 0; i < vCases.size() && !HasFatalFailure(); i++) {
                NativeNetwork network;
                // Symbols are looked up by the case's prefix, for example "n3_corvane_" for i = 3.
                ASSERT_TRUE(network.Create(library, Namespace(i) + "corvane_", sWhy)) << sWhy;
                deadline.Rearm();
                // The network is published to the watchdog only while its cycles run.
                g_pRunning = &network;
                ExpectSameCycles(vCases[i], network);
                g_pRunning = nullptr;
            }
        });
        g_bWatchRun = false;
        g_bRun = false;
    }

    // Namespace(12) is "n12_".
    static std::string Namespace(size_t i) { return "n" + std::to_string(i) + "_"; }

    fs::path m_dir;
};

TEST_F(NativeDifferential, TrickyScripts)
{
    std::vector<Case> vCases;
    // Each case starts with no document and no variables; ExpectSameRuns fills in both.
    for (const std::string& sScript : TrickyScripts()) vCases.push_back(Case{sScript, nullptr, {}});
    ExpectSameRuns(vCases);
}

TEST_F(NativeDifferential, GeneratedScripts)
{
    std::vector<Case> vCases;
    // Seeds 1 to 200 give 200 scripts, and each one can be reproduced from its seed.
    for (uint32_t nSeed = 1; nSeed <= 200; nSeed++) vCases.push_back(Case{RandomScript(nSeed), nullptr, {}});
    ExpectSameRuns(vCases);
}

}  // namespace
