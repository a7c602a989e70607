// corvane-sim run --native and generate as whole processes: the same rows,
// messages and exit statuses as the engine's run, and a clear refusal when
// the compiler or the cache is missing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/NumberText.h"
#include "native/NativeLibrary.h"
#include "native/NativeNetwork.h"
#include "native/NetworkTranslator.h"
#include "NamedNetwork.h"
#include "ProcessRunner.h"
#include "SameValue.h"
#include "TestHooks.h"
#include "../../bench/ChainNetwork.h"

namespace fs = std::filesystem;

namespace {

std::string Example(const char* pName) { return std::string(CORVANE_SOURCE_DIR) + "/examples/" + pName; }

// Every port and global of the model, by the paths --probe takes.
std::vector<std::string> AllProbes(const std::string& sModel)
{
    MessageLog quiet;
    CModelDoc doc;
    EXPECT_EQ(doc.Load(sModel.c_str()).sWhy, "") << sModel;
    doc.Compile();
    doc.Update();
    NetworkTranslator translator;
    std::string sSource, sWhy;
    EXPECT_TRUE(translator.Translate(doc, sModel, sSource, sWhy)) << sWhy;
    std::vector<std::string> vArgs;
    std::vector<const CModelDoc*> vDocs{&doc};
    for (size_t i = 0; i < vDocs.size(); i++) {
        for (const CBlockUnit* pBlock : vDocs[i]->m_lBlockLst) {
            if (pBlock->m_pSubDoc != nullptr) vDocs.push_back(pBlock->m_pSubDoc);
            for (const auto* pList : {&pBlock->m_vGlobal, &pBlock->m_vInput, &pBlock->m_vOutput})
                for (const CVariable* pVar : *pList)
                    if (!translator.ProbePath(pVar).empty()) vArgs.insert(vArgs.end(), {"--probe", translator.ProbePath(pVar)});
        }
    }
    return vArgs;
}

std::vector<std::string> Lines(const std::string& sText)
{
    std::vector<std::string> vLines;
    std::istringstream lines(sText);
    for (std::string sLine; std::getline(lines, sLine);) vLines.push_back(sLine);
    return vLines;
}

// "a1, a2, ..." up to nCount names, joined by sSeparator.
std::string Names(const char* pPrefix, int nCount, const char* pSeparator = ", ")
{
    std::string sOut;
    for (int i = 1; i <= nCount; i++) sOut += (i > 1 ? pSeparator : "") + std::string(pPrefix) + std::to_string(i);
    return sOut;
}

// "a1 = g1; a2 = g2; ..." for nCount pairs.
std::string Copies(const char* pTo, const char* pFrom, int nCount)
{
    std::string sOut;
    for (int i = 1; i <= nCount; i++)
        sOut += std::string(pTo) + std::to_string(i) + " = " + pFrom + std::to_string(i) + "; ";
    return sOut;
}

// The bit patterns of every power of two and its negative, subnormals, the
// edges of the doubles, whole numbers about where fixed and exponent
// notation change places, and seeded random doubles of every kind.
std::vector<uint64_t> DoublesToFormat()
{
    std::vector<double> vValues = {0.0, -0.0, DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN,
                                   std::nextafter(DBL_MIN, 0.0), HUGE_VAL, -HUGE_VAL, 0.1, 1.0 / 3, 1e-5,
                                   1e-4, 1e15, 1e16, 1e21, 1e22, 1e23, 9007199254740993.0};
    for (int nExponent = -1074; nExponent <= 1023; nExponent++)
        vValues.insert(vValues.end(), {std::ldexp(1.0, nExponent), -std::ldexp(1.0, nExponent)});
    std::mt19937_64 random(2005);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 1000; i++) {
        vValues.push_back(std::round(std::ldexp(unit(random), 1 + i % 80)));
        vValues.push_back(unit(random) * std::pow(10.0, i % 40 - 20));
    }
    std::vector<uint64_t> vBits;
    for (double dValue : vValues) vBits.push_back(Bits(dValue));
    vBits.insert(vBits.end(), {0x7ff8000000000000u, 0xfff8000000000000u, 0x7ff0000000000001u});
    for (int i = 0; i < 1000; i++) vBits.push_back(random() & 0x800fffffffffffffu);  // subnormal
    for (int i = 0; i < 4000; i++) vBits.push_back(random());
    return vBits;
}

class NativeRun : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("corvane-native-run-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        SetEnvironment("XDG_CACHE_HOME", (m_dir / "cache").string().c_str(), m_sCache, m_bHadCache);
        SetEnvironment("CC", nullptr, m_sCc, m_bHadCc);
    }
    void TearDown() override
    {
        RestoreEnvironment("XDG_CACHE_HOME", m_sCache, m_bHadCache);
        RestoreEnvironment("CC", m_sCc, m_bHadCc);
        fs::remove_all(m_dir);
    }

    static void SetEnvironment(const char* pName, const char* pValue, std::string& sOld, bool& bHad)
    {
        const char* pOld = std::getenv(pName);
        bHad = pOld != nullptr;
        sOld = bHad ? pOld : "";
        if (pValue != nullptr) setenv(pName, pValue, 1);
        else unsetenv(pName);
    }
    static void RestoreEnvironment(const char* pName, const std::string& sOld, bool bHad)
    {
        if (bHad) setenv(pName, sOld.c_str(), 1);
        else unsetenv(pName);
    }

    static ProcessResult Sim(std::vector<std::string> vArgs) { return RunProcess(CORVANE_SIM, vArgs); }

    // Runs the model both ways with the arguments; they must agree in all.
    void ExpectSameRuns(const std::string& sModel, std::vector<std::string> vArgs, int nExpectedStatus = 0)
    {
        vArgs.insert(vArgs.begin(), {"run", sModel});
        ProcessResult engine = Sim(vArgs);
        vArgs.push_back("--native");
        ProcessResult native = Sim(vArgs);
        EXPECT_EQ(engine.nStatus, nExpectedStatus) << sModel << "\n" << engine.sErr;
        EXPECT_EQ(native.nStatus, engine.nStatus) << sModel << "\n" << native.sErr;
        EXPECT_EQ(native.sErr, engine.sErr) << sModel;
        EXPECT_TRUE(native.sOut == engine.sOut) << sModel << ": the rows differ";
        EXPECT_GT(engine.sOut.size(), 0u) << sModel;
    }

    std::string Saved(CModelDoc& doc, const char* pName)
    {
        const std::string sPath = (m_dir / pName).string();
        EXPECT_EQ(doc.Save(sPath.c_str()).sWhy, "");
        return sPath;
    }

    // nStages blocks of the script in a ring, by default PID stages as the
    // benchmark has them.
    std::string Ring(int nStages, const char* pScript = kStage)
    {
        MessageLog quiet;
        CModelDoc doc;
        doc.m_dSimLength = 2;
        BuildChain(doc, nStages, pScript, true);
        return Saved(doc, "ring.crv");
    }

    // The subsystem example with the script of its inner block Lag replaced.
    std::string WithLag(const char* pScript, const char* pName)
    {
        MessageLog quiet;
        CModelDoc doc;
        EXPECT_EQ(doc.Load(Example("subsystem.crv").c_str()).sWhy, "");
        for (CBlockUnit* pBlock : doc.m_lBlockLst)
            if (pBlock->m_pSubDoc != nullptr)
                for (CBlockUnit* pInner : pBlock->m_pSubDoc->m_lBlockLst)
                    if (pInner->m_sName == "Lag") pInner->m_sScript = pScript;
        return Saved(doc, pName);
    }

    // A network of one block of the script, four cycles long.
    std::string OneBlock(const std::string& sScript, const char* pName)
    {
        MessageLog quiet;
        CModelDoc doc;
        doc.m_dSimLength = 0.001;
        BuildChain(doc, 1, sScript.c_str());
        return Saved(doc, pName);
    }

    // The program built from the model's generated file as its first
    // comment says; empty, with a failure, when it does not build.
    std::string Program(const std::string& sModel)
    {
        const std::string sFile = (m_dir / "net.c").string();
        ProcessResult generated = Sim({"generate", sModel, "-o", sFile});
        EXPECT_EQ(generated.nStatus, 0) << generated.sErr;
        return Build(sFile, (m_dir / "net").string());
    }

    static std::string Build(const std::string& sSource, const std::string& sProgram)
    {
        ProcessResult built = RunProcess("/usr/bin/env", NativeLibrary::ProgramCommand(sSource, sProgram));
        EXPECT_EQ(built.nStatus, 0) << built.sErr;
        return built.nStatus == 0 ? sProgram : std::string();
    }

    bool HaveCompiler()
    {
        return NativeLibrary::CompilerPresent();
    }

    // A clock block and a block that switches to 1 at 1.1 s, unlinked.
    std::string ClockAndSwitch(const char* pName)
    {
        MessageLog quiet;
        CModelDoc doc;
        doc.AddBlock(BLOCK_FUNCTION, 100, 0);
        doc.m_pBlockCurr->m_sScript = "module [t, d, n] = Clock() { t = TIME; d = DTIME; n += 1; }";
        doc.AddBlock(BLOCK_FUNCTION, 200, 0);
        doc.m_pBlockCurr->m_sScript = "module [s] = Switch() { s = 0; if (TIME >= 1.1) s = 1; }";
        return Saved(doc, pName);
    }

    // The network of names that read alike, short enough to run in full.
    std::string Named(const char* pName, const std::function<void(CModelDoc&)>& change = nullptr)
    {
        MessageLog quiet;
        CModelDoc doc;
        doc.m_dSimLength = 0.005;
        BuildNamedNetwork(doc);
        if (change) change(doc);
        return Saved(doc, pName);
    }

    fs::path m_dir;
    std::string m_sCache, m_sCc;
    bool m_bHadCache = false, m_bHadCc = false;
};

TEST_F(NativeRun, ExamplesAndTheRingRunAsTheEngineRunsThem)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    for (const char* pName : {"pid-loop.crv", "subsystem.crv", "branches.crv"})
        ExpectSameRuns(Example(pName), AllProbes(Example(pName)));
    const std::string sRing = Ring(12);
    ExpectSameRuns(sRing, AllProbes(sRing));
    std::vector<std::string> vEvery = AllProbes(sRing);
    vEvery.insert(vEvery.end(), {"--every", "7", "--length", "0.5", "--step", "0.003"});
    ExpectSameRuns(sRing, vEvery);
}

TEST_F(NativeRun, FailuresEndTheRunWithTheSameRowAndMessage)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    struct Case {
        const char* pScript;
        const char* pMessage;
    };
    const Case kCases[] = {
        {"module [y] = Lag(u) { n += 1; y = n; if (n > 3) y = nowhere(); }\nvar n;", "not implemented"},
        {"module [y] = Lag(u) { n += 1; y = down(n * 1000); }\nvar n;\n"
         "function r = down(k) { r = 0; if (k > 0) r = 1 + down(k - 1); }",
         "recursion too deep"},
        {"module [y] = Lag(u) { n += 1; if (n == 7) { var n; var n; } y = n; }\nvar n;", "redefinition"},
    };
    for (const Case& c : kCases) {
        const std::string sModel = WithLag(c.pScript, "fails.crv");
        ExpectSameRuns(sModel, {"--probe", "Filter/Lag.y", "--probe", "Peak.peak"}, 2);
        const std::string sErr = Sim({"run", sModel, "--native"}).sErr;
        EXPECT_NE(sErr.find(c.pMessage), std::string::npos) << c.pScript;
        // The generated program says the same place and time.
        const size_t nFailure = sErr.find("corvane-sim: run failed: ");
        ASSERT_NE(nFailure, std::string::npos) << sErr;
        const std::string sProgram = Program(sModel);
        EXPECT_EQ(RunProcess(sProgram, {}).sErr, sProgram + sErr.substr(nFailure + std::strlen("corvane-sim"))) << c.pScript;
    }
    // Blocks of one script run in a loop, which must end at the failing
    // block and leave the later ones unrun.
    const std::string sRing = Ring(5, "module [y] = Stage(u) { n += 1; y = u + n; if (y > 40) y = q; }\nvar n;");
    ExpectSameRuns(sRing, AllProbes(sRing), 2);
}

TEST_F(NativeRun, TimeoutStopsAnEndlessLoop)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    const std::string sModel = WithLag("module [y] = Lag(u) { if (TIME > 0.01) { while (1) { y = y; } } }", "loops.crv");
    // Compiled first, so the compiler's time is not the run's; with the same
    // length and step, which the C text holds, so that run loops too. A
    // compile the timeout cut short (a loaded or instrumented machine) left
    // nothing behind and is tried with longer.
    bool bCompiled = false;
    for (const char* pTimeout : {"3", "15", "60"}) {
        ProcessResult warm = Sim({"run", sModel, "--native", "--timeout", pTimeout});
        ASSERT_EQ(warm.nStatus, 3) << warm.sErr;
        bCompiled = warm.sErr.find("before the run started") == std::string::npos;
        if (bCompiled) break;
    }
    ASSERT_TRUE(bCompiled) << "the network did not compile within a minute";
    ProcessResult out = Sim({"run", sModel, "--native", "--timeout", "0.5", "--probe", "Filter/Lag.y"});
    EXPECT_EQ(out.nStatus, 3);
    EXPECT_EQ(out.sErr.rfind("corvane-sim: timed out: stopped after 0.5 s at simulated time 0.01", 0), 0u) << out.sErr;
}

// A compiler slower than the timeout is killed with the process, and what
// it wrote leaves the cache: a compiler that lived on would write its output
// at once and mark its finish two seconds later.
TEST_F(NativeRun, TimeoutDuringTheCompileStopsTheCompilerAndLeavesNoHalfFile)
{
    const fs::path compiler = m_dir / "slow-cc";
    std::ofstream(compiler) << "#!/bin/sh\n"
                               "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=$2; shift; done\n"
                               ": > \"$out\"\n"
                               "sleep 2\n"
                               "touch \"$out.finished\"\n";
    fs::permissions(compiler, fs::perms::owner_all);
    setenv("CC", compiler.c_str(), 1);
    ProcessResult out = Sim({"run", Example("pid-loop.crv"), "--native", "--timeout", "0.5"});
    EXPECT_EQ(out.nStatus, 3) << out.sErr;
    EXPECT_EQ(out.sErr, "corvane-sim: timed out: stopped after 0.5 s, before the run started\n");
    sleep(3);
    std::vector<std::string> vLeft;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir / "cache" / "corvane"))
        if (entry.path().extension() != ".c") vLeft.push_back(entry.path().filename().string());
    EXPECT_EQ(vLeft, std::vector<std::string>{});
}

TEST_F(NativeRun, RefusalsSayWhy)
{
    const std::string sModel = Example("pid-loop.crv");
    ProcessResult realTime = Sim({"run", sModel, "--native", "--realtime", "1"});
    EXPECT_EQ(realTime.nStatus, 64);
    EXPECT_NE(realTime.sErr.find("--native runs fixed-step only"), std::string::npos) << realTime.sErr;

    setenv("CC", "/nowhere/cc", 1);
    ProcessResult noCompiler = Sim({"run", sModel, "--native"});
    EXPECT_EQ(noCompiler.nStatus, 6);
    EXPECT_EQ(noCompiler.sErr, "corvane-sim run: --native: no C compiler: '/nowhere/cc' is not on the PATH (set CC to one)\n");
    unsetenv("CC");

    std::ofstream(m_dir / "file") << "not a folder";
    setenv("XDG_CACHE_HOME", (m_dir / "file").string().c_str(), 1);
    ProcessResult noCache = Sim({"run", sModel, "--native"});
    EXPECT_EQ(noCache.nStatus, 6);
    EXPECT_EQ(noCache.sErr, "corvane-sim run: --native: cannot make the cache folder '" + (m_dir / "file").string() +
                                "': Not a directory\n");
}

TEST_F(NativeRun, CompilesOnceAndUsesTheCacheAfter)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    const std::string sModel = Example("pid-loop.crv");
    auto libraries = [this] {
        std::vector<std::pair<fs::path, ino_t>> vFound;
        for (const auto& entry : fs::directory_iterator(m_dir / "cache" / "corvane")) {
            struct stat st;
            if (entry.path().extension() == ".so" && stat(entry.path().c_str(), &st) == 0)
                vFound.emplace_back(entry.path(), st.st_ino);
        }
        return vFound;
    };
    ProcessResult first = Sim({"run", sModel, "--native"});
    ASSERT_EQ(first.nStatus, 0) << first.sErr;
    const auto vFirst = libraries();
    ASSERT_EQ(vFirst.size(), 1u);
    ASSERT_EQ(Sim({"run", sModel, "--native"}).nStatus, 0);
    EXPECT_EQ(libraries(), vFirst) << "compiled again";
    // Another compiler command is another library.
    setenv("CC", "cc -g0", 1);
    ASSERT_EQ(Sim({"run", sModel, "--native"}).nStatus, 0);
    EXPECT_EQ(libraries().size(), 2u);
}

// The generated file, built by hand as its first comment says, writes the CSV of run.
TEST_F(NativeRun, GeneratedProgramWritesTheCsvOfRun)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    const std::string sModel = Example("subsystem.crv"), sProgram = Program(sModel);
    ASSERT_FALSE(sProgram.empty());
    ProcessResult program = RunProcess(sProgram, {"Filter.y", "Wave.s", "--step", "0.002"});
    ProcessResult run = Sim({"run", sModel, "--probe", "Filter.y", "--probe", "Wave.s", "--step", "0.002"});
    EXPECT_EQ(program.nStatus, 0) << program.sErr;
    EXPECT_TRUE(program.sOut == run.sOut) << program.sOut.substr(0, 200);

    ProcessResult bad = Sim({"generate", sModel, "-o", (m_dir / "no" / "such" / "net.c").string()});
    EXPECT_EQ(bad.nStatus, 5);
    EXPECT_NE(bad.sErr.find("cannot write"), std::string::npos) << bad.sErr;
}

// Fixed-step time is the step times the cycles in the engine, in run
// --native and in the generated program alike: the rows, the last of them,
// each row's time and the cycle where the switch at 1.1 s turns on, so that
// ways which drift alike cannot pass by agreeing.
TEST_F(NativeRun, FixedStepTimeIsTheStepTimesTheCyclesEverywhere)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    const std::string sModel = ClockAndSwitch("clock.crv"), sProgram = Program(sModel);
    ASSERT_FALSE(sProgram.empty());
    struct Case {
        const char* pLength;
        const char* pStep;
        size_t nRows;
        const char* pLastRow;
        size_t nSwitchRow;  // 0: it never switches
    };
    const Case kCases[] = {
        {"0.01", "0.001", 13, "0.011,0.011,0.001,13,0", 0},
        {"1", "0.25", 7, "1.25,1.25,0.25,7,1", 6},
        {"2", "0.5", 7, "2.5,2.5,0.5,7,1", 4},
        {"1.2", "0.001", 1203, "1.201,1.201,0.001,1203,1", 1101},
    };
    const std::vector<std::string> vProbes = {"Clock.t", "Clock.d", "Clock.n", "Switch.s"};
    for (const Case& c : kCases) {
        std::vector<std::string> vProgramArgs = {"--length", c.pLength, "--step", c.pStep};
        std::vector<std::string> vArgs = {"run", sModel, "--length", c.pLength, "--step", c.pStep};
        for (const std::string& sProbe : vProbes) {
            vProgramArgs.push_back(sProbe);
            vArgs.insert(vArgs.end(), {"--probe", sProbe});
        }
        ProcessResult program = RunProcess(sProgram, vProgramArgs);
        ProcessResult engine = Sim(vArgs);
        vArgs.push_back("--native");
        ProcessResult native = Sim(vArgs);
        ASSERT_EQ(engine.nStatus, 0) << engine.sErr;
        EXPECT_TRUE(native.sOut == engine.sOut) << c.pStep << " over " << c.pLength << ": run --native differs";
        EXPECT_TRUE(program.sOut == engine.sOut) << c.pStep << " over " << c.pLength << ": the program differs";

        const std::vector<std::string> vRows = Lines(engine.sOut);
        ASSERT_EQ(vRows.size(), c.nRows + 1) << c.pStep << " over " << c.pLength;
        EXPECT_EQ(vRows.back(), c.pLastRow);
        const double dStep = std::strtod(c.pStep, nullptr);
        size_t nSwitchRow = 0;
        for (size_t n = 0; n < c.nRows; n++) {
            const std::string& sRow = vRows[n + 1];
            const double dTime = n < 2 ? 0.0 : static_cast<double>(n - 1) * dStep;
            EXPECT_EQ(std::strtod(sRow.c_str(), nullptr), dTime) << c.pStep << " over " << c.pLength << ", row " << n;
            if (nSwitchRow == 0 && sRow.back() == '1') nSwitchRow = n;
        }
        EXPECT_EQ(nSwitchRow, c.nSwitchRow) << c.pStep << " over " << c.pLength;
    }
}

// After a million cycles of 1 ms TIME is 999999 x 0.001 as one product; sums
// of steps would be 1.7e-8 s off. The generated program runs the C of run
// --native and would spend its time writing a million rows.
TEST_F(NativeRun, AMillionCyclesEndAtTheProductOfTheirSteps)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    std::vector<std::string> vArgs = {"run",     ClockAndSwitch("clock.crv"), "--length", "999.9985", "--probe",
                                      "Clock.t", "--probe", "Clock.d", "--probe", "Clock.n", "--every", "1000000"};
    const std::string sRows = "time,Clock.t,Clock.d,Clock.n\n0,0,0,1\n999.999,999.999,0.001,1000001\n";
    EXPECT_EQ(Sim(vArgs).sOut, sRows);
    vArgs.push_back("--native");
    EXPECT_EQ(Sim(vArgs).sOut, sRows);
}

// Names that read alike, or once made C names alike, run natively as the
// engine runs them; every probe path finds the same variable in the engine,
// in run --native and in the program built from generate, or is refused by
// all three.
TEST_F(NativeRun, NamesThatReadAlikeFindTheSameVariablesEverywhere)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    const std::string sModel = Named("named.crv");
    std::vector<std::string> vAll = AllProbes(sModel);
    ExpectSameRuns(sModel, vAll);
    const std::string sProgram = Program(sModel);
    std::vector<std::string> vPaths;
    for (size_t i = 1; i < vAll.size(); i += 2) vPaths.push_back(vAll[i]);
    vAll.insert(vAll.begin(), {"run", sModel});
    EXPECT_TRUE(RunProcess(sProgram, vPaths).sOut == Sim(vAll).sOut) << "the program's rows differ";

    struct Case {
        const char* pProbe;
        bool bFound;
    };
    const Case kCases[] = {
        {"A#2.y", true},           {"A\\#2/K.y", true},        {"P\\/Q/K.y", true},
        {"P/Q/K.y", true},         {"S\\.a.b", true},          {"S.a\\.b", true},
        {"B\\\\/K.y", true},       {"q\"uote,comma.c\\#2\\\\", true}, {"X_f0.y", true},
        {"A#2/K.y", false},        {"S.a.b", false},           {"B\\/K.y", false},
        {"P\\/Q#1/K.y", false},    {"A.y", false},             {"A#1", false},
        {"A\\x.y", false},         {"q\"uote,comma.c#2\\", false}, {"X.y\\", false},
        {"P/Q/", false},           {"/P.y", false},            {"P.y.", false},
    };
    for (const Case& c : kCases) {
        ProcessResult engine = Sim({"run", sModel, "--probe", c.pProbe});
        ProcessResult native = Sim({"run", sModel, "--probe", c.pProbe, "--native"});
        ProcessResult program = RunProcess(sProgram, {c.pProbe});
        const int nStatus = c.bFound ? 0 : 64;
        EXPECT_EQ(engine.nStatus, nStatus) << c.pProbe << ": " << engine.sErr;
        EXPECT_EQ(native.nStatus, nStatus) << c.pProbe << ": " << native.sErr;
        EXPECT_EQ(program.nStatus, nStatus) << c.pProbe << ": " << program.sErr;
        EXPECT_EQ(native.sOut, engine.sOut) << c.pProbe;
        EXPECT_EQ(program.sOut, engine.sOut) << c.pProbe;
    }
}

// A failure names the block by its path, the place in its script and the
// time alike in all three.
TEST_F(NativeRun, AFailedBlockIsNamedByItsPath)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    const std::string sModel = Named("fails.crv", [](CModelDoc& doc) {
        for (CBlockUnit* pBlock : doc.m_lBlockLst)
            if (pBlock->m_sName == "P/Q")
                pBlock->m_pSubDoc->m_lBlockLst.front()->m_sScript =
                    "module [y] = K() { n += 1; y = n; if (n > 2) y = nowhere(); }\nvar n;";
    });
    ExpectSameRuns(sModel, {"--probe", "P\\/Q/K.y"}, 2);
    const std::string sFailure =
        "run failed: P\\/Q/K:1:56: Error: Function 'nowhere' not implemented at simulated time 0.001 s.\n";
    const std::string sWarning =
        "P\\/Q/K:1:56: Warning: Function 'nowhere' is not defined; the run stops with an error if it gets here.\n";
    EXPECT_EQ(Sim({"run", sModel}).sErr, sWarning + "corvane-sim: " + sFailure);
    EXPECT_EQ(Sim({"run", sModel, "--native"}).sErr, sWarning + "corvane-sim: " + sFailure);
    const std::string sProgram = Program(sModel);
    EXPECT_EQ(RunProcess(sProgram, {}).sErr, sProgram + ": " + sFailure);
}

// Every NaN prints as nan, whatever its sign, which the C compiler need not
// keep: in the rows of run, of run --native and of the generated program,
// and in script --print.
TEST_F(NativeRun, NanPrintsWithoutItsSignEverywhere)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    struct Case {
        const char* pExpression;  // of z = 0, p = z / z and q = -p
        const char* pText;
    };
    const Case kCases[] = {
        {"p", "nan"}, {"q", "nan"}, {"p + q", "nan"}, {"q * p", "nan"}, {"p / q", "nan"}, {"(0 - 1) * p", "nan"},
        {"p * (0 - 1)", "nan"}, {"abs(p)", "nan"}, {"-q", "nan"}, {"p ^ 2", "nan"}, {"sqrt(0 - 1)", "nan"},
        {"log(0 - 1)", "nan"}, {"1 / z - 1 / z", "nan"}, {"0 * (1 / z)", "nan"},
        {"-z", "-0"}, {"z * (0 - 1)", "-0"}, {"1 / z", "inf"}, {"-1 / z", "-inf"},
    };
    const int nCases = static_cast<int>(std::size(kCases));
    std::string sScript = "module [" + Names("o", nCases) + "] = M()\n{\n    var z = 0; var p = z / z; var q = -p;\n";
    std::vector<std::string> vProbes, vProgramArgs, vScriptArgs{"script", (m_dir / "nan.txt").string(), "--cycles", "1"};
    for (int i = 1; i <= nCases; i++) {
        const std::string sOutput = "o" + std::to_string(i);
        sScript += "    " + sOutput + " = " + kCases[i - 1].pExpression + ";\n";
        vProbes.insert(vProbes.end(), {"--probe", "M." + sOutput});
        vProgramArgs.push_back("M." + sOutput);
        vScriptArgs.insert(vScriptArgs.end(), {"--print", sOutput});
    }
    sScript += "}\n";
    const std::string sModel = OneBlock(sScript, "nan.crv");
    ExpectSameRuns(sModel, vProbes);

    vProbes.insert(vProbes.begin(), {"run", sModel});
    ProcessResult run = Sim(vProbes);
    ASSERT_EQ(run.nStatus, 0) << run.sErr;
    const std::string sLastRow = run.sOut.substr(run.sOut.rfind('\n', run.sOut.size() - 2) + 1);
    std::vector<std::string> vCells;
    for (size_t nStart = 0, nEnd; nStart < sLastRow.size(); nStart = nEnd + 1)
        vCells.push_back(sLastRow.substr(nStart, (nEnd = sLastRow.find_first_of(",\n", nStart)) - nStart));
    ASSERT_EQ(vCells.size(), static_cast<size_t>(nCases + 1)) << sLastRow;
    for (int i = 1; i <= nCases; i++) EXPECT_EQ(vCells[i], kCases[i - 1].pText) << kCases[i - 1].pExpression;

    const std::string sProgram = Program(sModel);
    ASSERT_FALSE(sProgram.empty());
    ProcessResult program = RunProcess(sProgram, vProgramArgs);
    EXPECT_EQ(program.nStatus, 0) << program.sErr;
    EXPECT_TRUE(program.sOut == run.sOut) << program.sOut;

    std::ofstream(m_dir / "nan.txt") << sScript;
    ProcessResult script = Sim(vScriptArgs);
    EXPECT_EQ(script.nStatus, 0) << script.sErr;
    for (int i = 1; i <= nCases; i++) {
        const std::string sLine = "o" + std::to_string(i) + "=" + kCases[i - 1].pText + "\n";
        EXPECT_NE(script.sOut.find(sLine), std::string::npos) << kCases[i - 1].pExpression << "\n" << script.sOut;
    }
}

// The generated program's formatter, driven by a main of the test's own in
// place of the program's, writes every double as the tool does
// (AppendShortest, std::to_chars), byte for byte.
TEST_F(NativeRun, GeneratedProgramWritesNumbersAsTheToolDoes)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    ASSERT_EQ(Sim({"generate", Example("pid-loop.crv"), "-o", (m_dir / "net.c").string()}).nStatus, 0);
    std::ofstream(m_dir / "numbers.c") << "#define main program_main\n"
                                          "#include \"net.c\"\n"
                                          "#undef main\n"
                                          "int main(int argc, char **argv)\n{\n"
                                          "    FILE *in = argc == 2 ? fopen(argv[1], \"r\") : NULL;\n"
                                          "    unsigned long long bits;\n    double x;\n    char text[400];\n"
                                          "    if (in == NULL) return 1;\n"
                                          "    while (fscanf(in, \"%llx\", &bits) == 1) {\n"
                                          "        memcpy(&x, &bits, sizeof x);\n"
                                          "        cv_shortest(text, sizeof text, x);\n"
                                          "        puts(text);\n    }\n"
                                          "    return 0;\n}\n";
    const std::vector<uint64_t> vBits = DoublesToFormat();
    std::ofstream bits(m_dir / "doubles.txt");
    std::string sExpected;
    for (uint64_t nBits : vBits) {
        bits << std::hex << nBits << "\n";
        double dValue;
        std::memcpy(&dValue, &nBits, sizeof dValue);
        AppendShortest(sExpected, dValue);
        sExpected += "\n";
    }
    bits.close();
    const std::string sProgram = Build((m_dir / "numbers.c").string(), (m_dir / "numbers").string());
    ASSERT_FALSE(sProgram.empty());
    ProcessResult out = RunProcess(sProgram, {(m_dir / "doubles.txt").string()});
    ASSERT_EQ(out.nStatus, 0) << out.sErr;
    std::istringstream expected(sExpected), written(out.sOut);
    std::string sWant, sGot;
    int nWrong = 0;
    for (uint64_t nBits : vBits) {
        std::getline(expected, sWant);
        std::getline(written, sGot);
        if (sGot != sWant && ++nWrong <= 10)
            ADD_FAILURE() << "0x" << std::hex << nBits << std::dec << ": " << sGot << " where the tool writes " << sWant;
    }
    EXPECT_EQ(nWrong, 0) << "of " << vBits.size();
    EXPECT_FALSE(std::getline(written, sGot)) << "more lines than doubles";
}

// A name with a quote and a comma: the program's CSV header quotes it as the
// tool's does, and both find the variable by it.
TEST_F(NativeRun, GeneratedProgramQuotesTheHeaderAsTheTool)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    MessageLog quiet;
    CModelDoc doc;
    ASSERT_EQ(doc.Load(Example("subsystem.crv").c_str()).sWhy, "");
    for (CBlockUnit* pBlock : doc.m_lBlockLst)
        if (pBlock->m_pSubDoc != nullptr) pBlock->m_sName = "Say \"hi\", you";
    const std::string sModel = Saved(doc, "quoted.crv"), sProgram = Program(sModel);
    ASSERT_FALSE(sProgram.empty());
    const std::vector<std::string> vPaths = {"Say \"hi\", you/Lag.y", "Say \"hi\", you.y", "Wave.s"};
    ProcessResult run = Sim({"run", sModel, "--probe", vPaths[0], "--probe", vPaths[1], "--probe", vPaths[2], "--csv", "-"});
    ProcessResult program = RunProcess(sProgram, vPaths);
    ASSERT_EQ(run.nStatus, 0) << run.sErr;
    ASSERT_EQ(program.nStatus, 0) << program.sErr;
    const std::string sHeader = "time,\"Say \"\"hi\"\", you/Lag.y\",\"Say \"\"hi\"\", you.y\",Wave.s\n";
    EXPECT_EQ(run.sOut.substr(0, run.sOut.find('\n') + 1), sHeader);
    EXPECT_EQ(program.sOut.substr(0, program.sOut.find('\n') + 1), sHeader);
    EXPECT_TRUE(program.sOut == run.sOut) << program.sOut.substr(0, 200);
}

// Script calls nested as deep as the engine allows run natively and in the
// generated program whatever their frames hold, and the call past the limit
// fails there as in the engine: their stack comes from the largest frame
// the generated code may take. Each cycle calls one level deeper: 3992,
// 3996, then 4000, one past the limit.
TEST_F(NativeRun, DeepCallsWithLargeFramesRunAsInTheEngine)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    struct Case {
        const char* pName;
        std::string sScript;
    };
    const Case kCases[] = {
        {"3,000 locals held over the call",
         "module [y] = M() { n += 1; y = deep(3988 + 4 * n); }\nvar n, " + Names("g", 3000) +
             ";\nfunction r = deep(k)\n{\n    var " + Names("a", 3000) + ";\n    " + Copies("a", "g", 3000) +
             "\n    r = 0;\n    if (k > 0) r = 1 + deep(k - 1) + (" + Names("a", 3000, " + ") + ") * 0;\n}\n"},
        {"300 arguments passed on the stack",
         "module [y] = M() { n += 1; y = deep(3988 + 4 * n, " + Names("g", 300) + "); }\nvar n, " + Names("g", 300) +
             ";\nfunction r = deep(k, " + Names("p", 300) + ")\n{\n    r = 0;\n    if (k > 0) r = 1 + deep(k - 1, " +
             Names("p", 300) + ") + (" + Names("p", 300, " + ") + ") * 0;\n}\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pName);
        const std::string sModel = OneBlock(c.sScript, "deep.crv");
        ExpectSameRuns(sModel, {"--probe", "M.y"}, 2);
        ProcessResult run = Sim({"run", sModel, "--probe", "M.y"});
        EXPECT_NE(run.sOut.find(",3996\n"), std::string::npos) << run.sOut;
        EXPECT_NE(run.sErr.find("recursion too deep"), std::string::npos) << run.sErr;
        const std::string sProgram = Program(sModel);
        ASSERT_FALSE(sProgram.empty());
        ProcessResult program = RunProcess(sProgram, {"M.y"});
        EXPECT_EQ(program.nStatus, 2);
        EXPECT_TRUE(program.sOut == run.sOut) << program.sOut;
        EXPECT_EQ(program.sErr, sProgram + run.sErr.substr(std::strlen("corvane-sim")));
    }
}

// A stack the system will not give is refused with its size and reason, by
// run --native and by the generated program alike; here a frame of 3,000
// locals asks for about 190 MiB of an address space of 146 MiB.
TEST_F(NativeRun, StackTheSystemRefusesIsSaid)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    const std::string sModel =
        OneBlock("module [y] = M() { y = f(1); }\nfunction r = f(k) { var " + Names("a", 3000) + "; r = k; }\n",
                 "large.crv");
    ASSERT_EQ(Sim({"run", sModel, "--native"}).nStatus, 0) << "compiled and cached before the limit";
    const std::string sProgram = Program(sModel);
    ASSERT_FALSE(sProgram.empty());
    auto limited = [](const std::string& sCommand, std::vector<std::string> vArgs) {
        vArgs.insert(vArgs.begin(), {"-c", "ulimit -v 150000 && exec \"$0\" \"$@\"", sCommand});
        return RunProcess("/bin/sh", vArgs);
    };
    ProcessResult program = limited(sProgram, {"M.y"});
    EXPECT_EQ(program.nStatus, 2);
    EXPECT_EQ(program.sErr.rfind(sProgram + ": cannot start the run with a stack of ", 0), 0u) << program.sErr;
    EXPECT_NE(program.sErr.find(" MiB: "), std::string::npos) << program.sErr;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitized corvane-sim needs more address space than any limit leaves the stack";
#endif
    ProcessResult tool = limited(CORVANE_SIM, {"run", sModel, "--native"});
    EXPECT_EQ(tool.nStatus, 2);
    EXPECT_EQ(tool.sErr.rfind("corvane-sim run: cannot start the simulation thread with a stack of ", 0), 0u)
        << tool.sErr;
    EXPECT_NE(tool.sErr.find(" MiB: "), std::string::npos) << tool.sErr;
}

// The lines of the root cycle's function that are no rows of its tables.
std::vector<std::string> RootCycleCode(int nStages)
{
    MessageLog quiet;
    CModelDoc doc;
    BuildChain(doc, nStages, kStage, true);
    NetworkTranslator translator;
    std::string sSource, sWhy;
    EXPECT_TRUE(translator.Translate(doc, "chain", sSource, sWhy)) << sWhy;
    const size_t nFrom = sSource.find("static int cv_doc_root(");
    const size_t nTo = sSource.find("\n}\n", nFrom);
    std::vector<std::string> vCode;
    for (const std::string& sLine : Lines(sSource.substr(nFrom, nTo - nFrom)))
        if (sLine.find_first_not_of(' ') == std::string::npos || sLine[sLine.find_first_not_of(' ')] != '{' ||
            sLine.back() == '{')
            vCode.push_back(sLine);
    return vCode;
}

// A compiler's time grows faster than a function's size, so the cycle's
// code stays the same for any number of blocks and links: only its tables
// grow.
TEST_F(NativeRun, TheCycleCodeDoesNotGrowWithTheNetwork)
{
    const size_t nSmall = RootCycleCode(3).size();
    EXPECT_GT(nSmall, 4u);
    EXPECT_EQ(RootCycleCode(300).size(), nSmall);
}

// Values the model left in its variables, zero of either sign, infinities and
// NaN among them, start the generated network bit for bit.
TEST_F(NativeRun, EveryVariableStartsAsTheModelLeftIt)
{
    if (!HaveCompiler()) GTEST_SKIP() << "no C compiler ('cc' or $CC) to compile networks with";
    const double aStarts[] = {0.0, -0.0, 1.5, -2.5e-300, std::numeric_limits<double>::denorm_min(), HUGE_VAL,
                              -HUGE_VAL, std::numeric_limits<double>::quiet_NaN(), 0.0, 1e300, -7.0};
    MessageLog quiet;
    CModelDoc doc;
    BuildChain(doc, 3, kStage, true);
    size_t nNext = 0;
    std::vector<CVariable*> vVariables;
    for (CBlockUnit* pBlock : doc.m_lBlockLst)
        for (const auto* pList : {&pBlock->m_vGlobal, &pBlock->m_vInput, &pBlock->m_vOutput})
            for (CVariable* pVar : *pList) {
                pVar->m_dValue = aStarts[nNext++ % std::size(aStarts)];
                vVariables.push_back(pVar);
            }
    NetworkTranslator translator;
    std::string sSource, sWhy;
    ASSERT_TRUE(translator.Translate(doc, "starts", sSource, sWhy)) << sWhy;
    const std::string sFile = (m_dir / "starts.c").string(), sLibrary = (m_dir / "starts.so").string();
    std::ofstream(sFile) << sSource;
    NativeLibrary library;
    ASSERT_TRUE(NativeLibrary::Compile({sFile}, sLibrary, sWhy)) << sWhy;
    ASSERT_TRUE(library.Load(sLibrary, sWhy)) << sWhy;
    NativeNetwork network;
    ASSERT_TRUE(network.Create(library, "corvane_", sWhy)) << sWhy;
    for (const CVariable* pVar : vVariables) {
        const double* pValue = network.Probe(translator.ProbePath(pVar));
        ASSERT_NE(pValue, nullptr) << translator.ProbePath(pVar);
        EXPECT_TRUE(SameValue(*pValue, pVar->m_dValue))
            << translator.ProbePath(pVar) << " starts at 0x" << std::hex << Bits(*pValue) << ", not 0x" << Bits(pVar->m_dValue);
    }
}

}  // namespace
