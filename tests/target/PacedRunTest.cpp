// The paced run: the values of a fixed-step run cycle for cycle, late
// cycles run and counted, failures and endless cycles stopped with their
// reason, monitors that drop rather than wait.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CsvRows.h"
#include "PacedRun.h"
#include "ProcessRunner.h"
#include "TempFolder.h"
#include "TestHooks.h"
#include "model/CModelDoc.h"

namespace {

PacedRunOptions Options(double dCycleLimit = 1.0, bool bNative = false)
{
    PacedRunOptions options;
    options.bRealTime = false;
    options.dCycleLimit = dCycleLimit;
    options.bNative = bNative;
    return options;
}

TargetStatus StatusOf(const PacedRun& run)
{
    TargetStatus status;
    run.FillStatus(status);
    return status;
}

// Polls the run's status; gives up after a minute, so a run that never gets
// there fails the test instead of hanging it.
bool WaitFor(const PacedRun& run, const std::function<bool(const TargetStatus&)>& done)
{
    for (int i = 0; i < 60000; i++) {
        if (done(StatusOf(run))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Runs at least nCycles cycles and stops; false when the run failed first.
bool RunCycles(PacedRun& run, std::uint64_t nCycles)
{
    std::string sWhy;
    if (!run.Start(sWhy)) return false;
    WaitFor(run, [nCycles](const TargetStatus& s) { return s.nCycle >= nCycles || s.nState != TargetStatus::RUNNING; });
    run.Stop();
    const TargetStatus status = StatusOf(run);
    EXPECT_EQ(status.sFailure, "");
    return status.nState == TargetStatus::STOPPED && status.nCycle >= nCycles;
}

// One function block of the script, alone at the root, at the step.
struct OneBlock {
    OneBlock(const std::string& sScript, double dStep)
    {
        pBlock = AddFunctionBlock(doc, 40, sScript);
        doc.m_dStepTime = dStep;
        EXPECT_EQ(doc.Prepare(), CModelDoc::Failed::kNone) << sScript;
    }
    CModelDoc doc;
    CBlockUnit* pBlock;
};

void ExpectTheSameValues(const std::string& sModel, const std::vector<std::string>& vProbes,
                         const std::vector<std::vector<double>>& vRows, bool bNative)
{
    constexpr std::size_t kCycles = 400;
    CModelDoc doc;
    ASSERT_TRUE(doc.Load(sModel.c_str()).Ok());
    doc.m_nSimMode = 0;
    doc.m_dStepTime = 0.005;
    ASSERT_EQ(doc.Prepare(), CModelDoc::Failed::kNone);
    PacedRun run(doc, Options(1.0, bNative));
    std::string sWhy;
    ASSERT_TRUE(run.Prepare(sWhy)) << sWhy;
    const int nMonitor = run.Subscribe(vProbes, 1, kCycles + 100, sWhy);
    ASSERT_GE(nMonitor, 0) << sWhy;
    ASSERT_TRUE(RunCycles(run, kCycles));
    std::vector<MonitorSample> vSamples;
    std::uint64_t nLost = 0;
    ASSERT_TRUE(run.Drain(nMonitor, vSamples, nLost));
    ASSERT_GE(vSamples.size(), kCycles);
    bool bMoved = false;
    for (std::size_t n = 0; n < kCycles; n++) {
        EXPECT_EQ(vSamples[n].nCycle, n);
        ASSERT_EQ(vSamples[n].vValues.size(), vProbes.size());
        EXPECT_EQ(vSamples[n].dTime, vRows[n][0]) << "cycle " << n;
        for (std::size_t p = 0; p < vProbes.size(); p++)
            EXPECT_EQ(vSamples[n].vValues[p], vRows[n][p + 1]) << vProbes[p] << " in cycle " << n;
        bMoved |= vSamples[n].vValues[2] != 0;
    }
    EXPECT_TRUE(bMoved) << "the plant never moved: the comparison saw only zeros";
    EXPECT_EQ(StatusOf(run).nState, TargetStatus::STOPPED);
}

// The library PID loop at a coarser step, so that a few hundred cycles see
// the setpoint's step and the loop answer. The model is saved real-time
// here: the target runs it fixed-step all the same, with the engine and
// compiled to C.
TEST(PacedRun, ValuesAreThoseOfAFixedStepRunBitForBit)
{
    const std::string sExample = std::string(CORVANE_SOURCE_DIR) + "/examples/library-pid.crv";
    const std::vector<std::string> vProbes = {"Setpoint.r", "PID.u", "Plant.y"};
    constexpr std::size_t kCycles = 400;
    std::vector<std::string> vArgs = {"run", sExample, "--quiet", "--csv", "-", "--step", "0.005", "--length", "3"};
    for (const std::string& sProbe : vProbes) vArgs.insert(vArgs.end(), {"--probe", sProbe});
    const ProcessResult sim = RunProcess(CORVANE_SIM, vArgs);
    ASSERT_EQ(sim.nStatus, 0) << sim.sErr;
    const std::vector<std::vector<double>> vRows = CsvRows(sim.sOut);
    ASSERT_GE(vRows.size(), kCycles);

    // The includes are found beside the model, as a bundle will bring them.
    TempFolder temp;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(CORVANE_SOURCE_DIR) + "/library"))
        std::filesystem::copy(entry.path(), temp.Path() + "/" + entry.path().filename().string());
    const std::string sModel = temp.Path() + "/library-pid.crv";
    std::filesystem::copy(sExample, sModel);
    for (bool bNative : {false, true}) {
        SCOPED_TRACE(bNative ? "compiled" : "engine");
        ExpectTheSameValues(sModel, vProbes, vRows, bNative);
    }
}

// Each cycle takes far longer than its microsecond: every one ends after
// the next was due, and none is skipped, so TIME keeps pace with the count.
TEST(PacedRun, LateCyclesRunAtOnceAndCountAsOverruns)
{
    OneBlock net("module [y] = Busy() { var k; y = 0; for (k = 0; k < 200000; k += 1) { y += 1; } }", 1e-6);
    PacedRun run(net.doc, Options());
    std::string sWhy;
    ASSERT_TRUE(run.Prepare(sWhy)) << sWhy;
    ASSERT_TRUE(RunCycles(run, 20));
    const TargetStatus status = StatusOf(run);
    EXPECT_GE(status.nCycle, 20u);
    EXPECT_EQ(status.nOverruns, status.nCycle);
    EXPECT_EQ(status.dTime, static_cast<double>(status.nCycle - 2) * 1e-6);
    EXPECT_EQ(status.dStep, 1e-6);
    // Each cycle ran for longer than a step, and the lateness of the late
    // ones shows in the histogram.
    EXPECT_GT(status.dExecP50, 1e-6);
    EXPECT_GT(status.dLatenessMax, 1e-6);
    EXPECT_LE(status.dLatenessP50, status.dLatenessP99);
    EXPECT_LE(status.dLatenessP99, status.dLatenessMax);
}

// A script error and a cycle that never ends both stop the run FAILED, with
// the engine and compiled to C, and the run keeps the cycle it failed in.
TEST(PacedRun, AFailingOrEndlessCycleStopsTheRunWithItsReason)
{
    struct Case {
        const char* pScript;
        double dCycleLimit;
        const char* pFailure;
        std::uint64_t nCycles;  // including the one that failed
    };
    const Case kCases[] = {
        // TIME 0.11 is that of cycle 12.
        {"module [y] = Plant()\n{\n    y = TIME;\n    if (TIME > 0.1) y = missing;\n}\n", 1.0,
         "Plant:4:31: Error: Variable 'missing' not defined at simulated time 0.11 s.", 13},
        // TIME 0.06 is that of cycle 7.
        {"module [y] = Spin() { y = TIME; if (TIME > 0.055) { while (1) { y += 1; } } }", 0.2,
         "cycle 7 ran longer than 0.2 s", 8},
    };
    for (const Case& c : kCases) {
        for (bool bNative : {false, true}) {
            SCOPED_TRACE(std::string(bNative ? "compiled: " : "engine: ") + c.pFailure);
            OneBlock net(c.pScript, 0.01);
            PacedRun run(net.doc, Options(c.dCycleLimit, bNative));
            std::string sWhy;
            ASSERT_TRUE(run.Prepare(sWhy)) << sWhy;
            ASSERT_TRUE(run.Start(sWhy)) << sWhy;
            ASSERT_TRUE(WaitFor(run, [](const TargetStatus& s) { return s.nState == TargetStatus::FAILED; }));
            run.Stop();
            const TargetStatus status = StatusOf(run);
            EXPECT_EQ(status.nState, TargetStatus::FAILED);
            EXPECT_EQ(status.sFailure, c.pFailure);
            EXPECT_EQ(status.nCycle, c.nCycles);
            EXPECT_EQ(status.dTime, static_cast<double>(c.nCycles - 2) * 0.01);
            EXPECT_EQ(status.bNative, bNative);
        }
    }
}

// The limit watches the cycles only: a step far longer than the limit
// waits out its deadlines without failing the run. The limit leaves a
// sanitized build on a busy machine time for its first cycle.
TEST(PacedRun, TheCycleLimitDoesNotCountTheWaitBetweenCycles)
{
    OneBlock net("module [y] = Count() { var k; y = 0; for (k = 0; k < 3; k += 1) { y += TIME; } }", 0.5);
    PacedRun run(net.doc, Options(0.25));
    std::string sWhy;
    ASSERT_TRUE(run.Prepare(sWhy)) << sWhy;
    EXPECT_TRUE(RunCycles(run, 4));
}

TEST(PacedRun, AStepThatCannotBePacedIsRefused)
{
    for (double dStep : {0.0, -0.001, 86400.5, HUGE_VAL, std::nan("")}) {
        OneBlock net("module [y] = Count() { y = TIME; }", 0.001);
        net.doc.m_dStepTime = dStep;
        PacedRun run(net.doc, Options());
        std::string sWhy;
        EXPECT_FALSE(run.Prepare(sWhy)) << dStep;
        EXPECT_NE(sWhy.find("cannot be paced: it must be above 0 s and at most a day"), std::string::npos) << sWhy;
    }
}

// A monitor nobody drains keeps the first samples its ring holds and counts
// the rest as lost; another one, drained, at a third of the cycles, and a
// probe that names nothing is refused.
TEST(PacedRun, MonitorsDropAndCountWhatTheirRingCannotHold)
{
    OneBlock net("module [y] = Count() { y = TIME; }", 0.001);
    PacedRun run(net.doc, Options());
    std::string sWhy;
    ASSERT_TRUE(run.Prepare(sWhy)) << sWhy;
    EXPECT_EQ(run.Subscribe({"Count.nothing"}, 1, 4, sWhy), -1);
    EXPECT_EQ(sWhy.rfind("no such probe 'Count.nothing': ", 0), 0u) << sWhy;
    const int nFull = run.Subscribe({"Count.y"}, 1, 4, sWhy);
    const int nThird = run.Subscribe({"Count.y", "Count.y"}, 3, 1000, sWhy);
    ASSERT_TRUE(RunCycles(run, 30));
    const std::uint64_t nCycles = StatusOf(run).nCycle;

    std::vector<MonitorSample> vFull;
    std::uint64_t nLost = 0;
    ASSERT_TRUE(run.Drain(nFull, vFull, nLost));
    ASSERT_EQ(vFull.size(), 4u);
    EXPECT_EQ(nLost, nCycles - 4);
    for (std::size_t n = 0; n < vFull.size(); n++) EXPECT_EQ(vFull[n].nCycle, n);

    std::vector<MonitorSample> vThird;
    ASSERT_TRUE(run.Drain(nThird, vThird, nLost));
    EXPECT_EQ(nLost, 0u);
    ASSERT_EQ(vThird.size(), (nCycles + 2) / 3);
    for (std::size_t n = 0; n < vThird.size(); n++) {
        EXPECT_EQ(vThird[n].nCycle, 3 * n);
        EXPECT_EQ(vThird[n].vValues, std::vector<double>(2, vThird[n].dTime));
    }
    run.Unsubscribe(nThird);
    EXPECT_FALSE(run.Drain(nThird, vThird, nLost));
}

}  // namespace
