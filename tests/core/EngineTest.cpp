/*
 * Tests of the simulation engine, driven through CModelDoc. ScriptedDoc builds and compiles a
 * document of function blocks. Fixed-step runs go through SimuThread on the test thread, with an
 * AfterCycle hook in m_simHooks that records or checks outputs after each cycle. Real-time runs
 * swap FakeTime's Now and Pause into the same hooks, so the clock and the pauses come out exactly.
 * Thread tests use Start, Stop and WaitForWorker, and read outputs under a RunPause. Every test
 * shares the global run flag g_bRun: it is set before SimuThread and checked after it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "script/RunFlag.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"
#include "engine/RunPause.h"
#include "TestHooks.h"

namespace {

// Looks the output up by name in m_vOutput. A missing name records a nonfatal failure and returns
// 0, so the calling test goes on.
double OutputOf(const CBlockUnit& block, const char* pName)
{
    for (const CVariable* pVar : block.m_vOutput)
        if (pVar->m_sName == pName) return pVar->m_dValue;
    ADD_FAILURE() << "no output " << pName;
    return 0;
}

// A document whose blocks are function blocks with the given scripts, in
// this list order, compiled; no links.
struct ScriptedDoc {
    CModelDoc doc;
    std::vector<CBlockUnit*> vBlocks;

    // Blocks go at x = 100, 200, … because of the x += 100 before each AddBlock. Compile and Check
    // must both return 1, with Update called between them.
    explicit ScriptedDoc(const std::vector<std::string>& vScripts)
    {
        int x = 0;
        for (const std::string& sScript : vScripts) {
            doc.AddBlock(BLOCK_FUNCTION, x += 100, 0);
            doc.m_pBlockCurr->m_sScript = sScript;
            vBlocks.push_back(doc.m_pBlockCurr);
        }
        EXPECT_EQ(doc.Compile(), 1);
        doc.Update();
        EXPECT_EQ(doc.Check(), 1);
    }

    // Reads an output between two cycles of a running worker.
    double Value(size_t nBlock, const char* pName) const
    {
        // The RunPause lives until the value has been copied out, so no cycle can change the
        // output while it is read.
        RunPause pause;
        return Output(nBlock, pName);
    }

    // Reads an output; a running worker must be held in a RunPause.
    double Output(size_t nBlock, const char* pName) const { return OutputOf(*vBlocks[nBlock], pName); }

    // A whole fixed-step run on this thread, the hook called after each cycle.
    void RunFixedStep(double dLength, double dStep, void (*AfterCycle)(void*, double, int), void* pContext)
    {
        // Mode 1 is the mode every fixed-step test sets. The real-time tests leave m_nSimMode as
        // constructed.
        doc.m_nSimMode = 1;
        doc.m_dSimLength = dLength;
        doc.m_dStepTime = dStep;
        doc.m_simHooks.AfterCycle = AfterCycle;
        doc.m_simHooks.pContext = pContext;
        // SimuThread only runs while g_bRun is set. A fixed-step run must clear the flag itself
        // when it passes the length, and return 0.
        g_bRun = true;
        EXPECT_EQ(SimuThread(&doc), 0);
        EXPECT_FALSE(g_bRun) << "the run ends by itself";
    }
};

// n += 1 counts cycles across the run, because an output keeps its value from one cycle to the
// next. t and dt copy TIME and DTIME as the block saw them.
const char kClock[] = "module [t, dt, n] = Clock() { t = TIME; dt = DTIME; n += 1; }";

// dTime is the time the engine passed to the hook; dSeen and dSeenStep are what block 0 output as
// t and dt at that moment.
struct Cycle {
    double dTime;
    double dSeen;
    double dSeenStep;
    int bOk;
};

struct CycleLog {
    const ScriptedDoc* pDoc = nullptr;
    std::vector<Cycle> vCycles;

    static void Record(void* pContext, double dTime, int bOk)
    {
        CycleLog& log = *static_cast<CycleLog*>(pContext);
        // pDoc must be set before the run starts, because every cycle reads block 0 through it.
        log.vCycles.push_back(Cycle{dTime, log.pDoc->Value(0, "t"), log.pDoc->Value(0, "dt"), bOk});
    }
};

// Checks every cycle of a fixed-step run as it ends, so that a long run
// needs no log: TIME must be (n - 1) * step at cycle n >= 2, one product,
// and DTIME the step itself.
struct StepTimesCycles {
    const ScriptedDoc* pDoc = nullptr;
    double dStep = 0;
    long long nCycles = 0;
    std::string sFirstWrong;

    static void Check(void* pContext, double dTime, int)
    {
        StepTimesCycles& check = *static_cast<StepTimesCycles*>(pContext);
        // n is the index of the cycle that just ended, counting from 0.
        const long long n = check.nCycles++;
        // Example with a step of 0.001: cycles 0 and 1 expect 0, and cycle 5 expects 4 * 0.001.
        // That value is computed as one product, never as a running sum, so the exact comparisons
        // below hold.
        const double dExpected = n < 2 ? 0.0 : static_cast<double>(n - 1) * check.dStep;
        const double dExpectedStep = n < 2 ? 0.0 : check.dStep;
        const double dSeen = check.pDoc->Output(0, "t"), dSeenStep = check.pDoc->Output(0, "dt");
        // Only the first mismatch is kept; each later cycle returns here once sFirstWrong is set.
        if (!check.sFirstWrong.empty() || (dTime == dExpected && dSeen == dExpected && dSeenStep == dExpectedStep)) return;
        std::ostringstream text;
        text.precision(17);
        text << "cycle " << n << ": TIME " << dSeen << " (passed " << dTime << "), DTIME " << dSeenStep
             << "; expected " << dExpected << " and " << dExpectedStep;
        check.sFirstWrong = text.str();
    }
};

TEST(Engine, FixedStepTimeIsTheStepTimesTheCycles)
{
    struct Case {
        const char* pName;
        double dLength, dStep;
        long long nCycles;
        double dLastTime;
    };
    // The counts fit a run that ends with the first cycle whose TIME exceeds the length. For 1 s
    // at 0.25 s the times are 0, 0, 0.25, 0.5, 0.75, 1, 1.25: that is 7 cycles, and the cycle at
    // exactly 1 still runs. The million-cycle case ends at 999999 * 0.001 = 999.999, the first
    // product past 999.9985.
    const Case kCases[] = {
        {"1 ms over 10 ms: 10 x 0.001 is 0.01, not beyond it", 0.01, 0.001, 13, 0.011},
        {"0.25 s over 1 s lands on the length", 1, 0.25, 7, 1.25},
        {"0.5 s over 2 s lands on the length", 2, 0.5, 7, 2.5},
        {"1 ms for a million cycles", 999.9985, 0.001, 1000001, 999.999},
    };
    MessageLog messages;
    for (const Case& c : kCases) {
        ScriptedDoc net({kClock});
        StepTimesCycles check;
        check.pDoc = &net;
        check.dStep = c.dStep;
        net.RunFixedStep(c.dLength, c.dStep, StepTimesCycles::Check, &check);
        EXPECT_EQ(check.sFirstWrong, "") << c.pName;
        EXPECT_EQ(check.nCycles, c.nCycles) << c.pName;
        // n equals the cycle count because the clock block also counts the first two cycles, which
        // both have TIME 0.
        EXPECT_EQ(net.Output(0, "n"), c.nCycles) << c.pName;
        EXPECT_EQ(net.Output(0, "t"), c.dLastTime) << c.pName;
        // After the run, m_dSimTime holds the TIME of the last cycle.
        EXPECT_EQ(net.doc.m_dSimTime.Get(), c.dLastTime) << c.pName;
    }
}

// A step the parameter dialog sets while the run goes on, after the cycle
// of that index.
struct StepChange {
    size_t nAfterCycle;
    double dStep;
};

struct StepChangeLog {
    CycleLog log;
    CModelDoc* pDoc;
    std::vector<StepChange> vChanges;

    // The step is changed once the log holds nAfterCycle + 1 entries, that is, right after that
    // cycle ends. The change can therefore only affect later cycles.
    static void Record(void* pContext, double dTime, int bOk)
    {
        StepChangeLog& changes = *static_cast<StepChangeLog*>(pContext);
        CycleLog::Record(&changes.log, dTime, bOk);
        for (const StepChange& change : changes.vChanges)
            if (change.nAfterCycle + 1 == changes.log.vCycles.size()) changes.pDoc->m_dStepTime = change.dStep;
    }
};

// A new step counts from the TIME of the last cycle before it took effect.
TEST(Engine, AStepChangedDuringARunCountsFromTheCycleBefore)
{
    struct Case {
        const char* pName;
        double dStep, dLength;
        std::vector<StepChange> vChanges;
        std::vector<double> vTimes, vSteps;
    };
    // This is the TIME of cycle 5 in the second case: 0.001 at cycle 2, then three steps of 0.002.
    // The step back to 0.001 counts from it.
    const double dBack = 0.001 + 3 * 0.002;
    // First case: cycle 5 ends at 0.004, so cycle 6 is 0.004 + 0.01. Cycle 8, at 0.034, is the
    // first past 0.03 and ends the run. Third case: the change after cycle 0 comes before any step
    // has been added, so 0.5 serves from cycle 2 on.
    const Case kCases[] = {
        {"a longer step after cycle 5", 0.001, 0.03, {{5, 0.01}},
         {0, 0, 0.001, 0.002, 0.003, 0.004, 0.004 + 0.01, 0.004 + 2 * 0.01, 0.004 + 3 * 0.01},
         {0, 0, 0.001, 0.001, 0.001, 0.001, 0.01, 0.01, 0.01}},
        {"there and back again", 0.001, 0.0095, {{2, 0.002}, {5, 0.001}},
         {0, 0, 0.001, 0.001 + 0.002, 0.001 + 2 * 0.002, dBack, dBack + 0.001, dBack + 2 * 0.001,
          dBack + 3 * 0.001},
         {0, 0, 0.001, 0.002, 0.002, 0.002, 0.001, 0.001, 0.001}},
        {"a step set before the third cycle is the first", 0.001, 1, {{0, 0.5}},
         {0, 0, 0.5, 1, 1.5},
         {0, 0, 0.5, 0.5, 0.5}},
    };
    MessageLog messages;
    for (const Case& c : kCases) {
        ScriptedDoc net({kClock});
        // The log reads outputs through the ScriptedDoc, while the step is written into its
        // CModelDoc.
        StepChangeLog changes{CycleLog{&net, {}}, &net.doc, c.vChanges};
        net.RunFixedStep(c.dLength, c.dStep, StepChangeLog::Record, &changes);
        const std::vector<Cycle>& vCycles = changes.log.vCycles;
        ASSERT_EQ(vCycles.size(), c.vTimes.size()) << c.pName;
        for (size_t i = 0; i < vCycles.size(); i++) {
            EXPECT_EQ(vCycles[i].dSeen, c.vTimes[i]) << c.pName << ", cycle " << i;
            EXPECT_EQ(vCycles[i].dTime, c.vTimes[i]) << c.pName << ", cycle " << i;
            EXPECT_EQ(vCycles[i].dSeenStep, c.vSteps[i]) << c.pName << ", cycle " << i;
        }
    }
}

// Blocks that switch at 0.1 s, 0.2 s, ... 4 s, run at 1 ms: each switches at
// the cycle whose TIME is its switching time counted in steps, where sums of
// steps would fall short of it in 30 of the 40.
TEST(Engine, SwitchesHappenAtTheCycleOfTheirTime)
{
    const int kSwitches = 40;
    std::vector<std::string> vScripts;
    for (int k = 1; k <= kSwitches; k++) {
        char sScript[80];
        // %.1f writes k / 10 as a one-decimal literal, for example 0.3 for k = 3. The longest
        // script fits the 80-byte buffer.
        std::snprintf(sScript, sizeof sScript, "module [y] = S() { y = 0; if (TIME >= %.1f) y = 1; }", k / 10.0);
        vScripts.push_back(sScript);
    }
    MessageLog messages;
    ScriptedDoc net(vScripts);
    struct FirstOn {
        const ScriptedDoc* pDoc;
        int nCycle = 0;
        std::vector<int> vCycles;

        // Entries still at -1 have not switched yet. nCycle counts from 0, like the cycle indexes
        // in the other tests.
        static void Record(void* pContext, double, int)
        {
            FirstOn& on = *static_cast<FirstOn*>(pContext);
            for (size_t i = 0; i < on.vCycles.size(); i++)
                if (on.vCycles[i] < 0 && on.pDoc->Output(i, "y") == 1) on.vCycles[i] = on.nCycle;
            on.nCycle++;
        }
    } on{&net, 0, std::vector<int>(kSwitches, -1)};
    // The last switch, at 4.0, happens at cycle 4001. Cycle 4002 has TIME 4.001, which is past
    // 4.0005 and ends the run.
    net.RunFixedStep(4.0005, 0.001, FirstOn::Record, &on);
    for (int k = 1; k <= kSwitches; k++)
        EXPECT_EQ(on.vCycles[k - 1], 100 * k + 1) << "the switch at " << k / 10.0 << " s";
}

// A clock that advances only when asked: every cycle's work takes s_dWork
// seconds, every pause exactly what was asked for. Ends the run after
// s_nCycles cycles.
struct FakeTime {
    static double s_dNow;
    static double s_dWork;
    static int s_nReads;
    static int s_nCycles;
    static std::vector<unsigned> s_vPauses;

    static double Now()
    {
        // Reads come in pairs: the first of each pair returns the clock unchanged, and the second
        // adds s_dWork first. Each pair therefore spans one cycle's work.
        if (s_nReads++ % 2 == 0) return s_dNow;
        s_dNow += s_dWork;
        // s_nReads already holds the new count here. With s_nCycles = 3, the read that brings it
        // to 6 clears g_bRun, which ends SimuThread.
        if (s_nReads / 2 >= s_nCycles) g_bRun = false;
        return s_dNow;
    }
    static void Pause(unsigned nMs)
    {
        s_vPauses.push_back(nMs);
        // The clock advances by exactly the pause that was asked for, so the elapsed times the
        // engine measures add up exactly.
        s_dNow += nMs / 1000.0;
    }
    static void Reset(double dWork, int nCycles)
    {
        // Not zero, which marks a run that has not started; so small that
        // the first cycle's elapsed time comes out exactly as s_dWork.
        s_dNow = 1e-300;
        s_dWork = dWork;
        s_nReads = 0;
        s_nCycles = nCycles;
        s_vPauses.clear();
    }
};
// Out-of-class definitions for the static members declared above.
double FakeTime::s_dNow;
double FakeTime::s_dWork;
int FakeTime::s_nReads;
int FakeTime::s_nCycles;
std::vector<unsigned> FakeTime::s_vPauses;

TEST(Engine, RealTimePausesFollowLoadLimitAndSleepTime)
{
    struct Case {
        const char* pName;
        int nCpuLoad;
        int nSleepTime;
        double dCycle;  // work per cycle, also the smoothed time left by an earlier run
        int nCycles;
        std::vector<unsigned> vPauses;
    };
    // nCpuLoad 0 to 3 are the 100 %, 75 %, 50 % and 25 % cases named here. The expected pauses are
    // the whole milliseconds that FakeTime::Pause records. A nonzero sleep time gives 7 ms each
    // cycle, whatever the load.
    const Case kCases[] = {
        {"100 %: no pause", 0, 0, 0.0004, 3, {}},
        {"50 %, 0.4 ms cycles", 2, 0, 0.0004, 3, {2, 2, 2}},
        {"50 %, 3 ms cycle", 2, 0, 0.003, 1, {6}},
        {"75 %, 3 ms cycle", 1, 0, 0.003, 1, {4}},
        {"75 %, 0.9 ms cycles", 1, 0, 0.0009, 3, {1, 1, 1}},
        {"25 %, 0.4 ms cycles", 3, 0, 0.0004, 3, {4, 4, 4}},
        {"25 %, 3 ms cycle", 3, 0, 0.003, 1, {12}},
        {"sleep time overrides 25 %", 3, 7, 0.003, 3, {7, 7, 7}},
        {"sleep time overrides 100 %", 0, 7, 0.0004, 3, {7, 7, 7}},
    };
    MessageLog messages;
    for (const Case& c : kCases) {
        ScriptedDoc net({kClock});
        net.doc.m_nCpuLoad = c.nCpuLoad;
        net.doc.m_nSleepTime = c.nSleepTime;
        net.doc.m_dCycleTime = c.dCycle;
        // All four hooks are replaced: the fake clock and pause, with no AfterCycle and no
        // context.
        net.doc.m_simHooks = SimHooks{FakeTime::Now, FakeTime::Pause, nullptr, nullptr};
        FakeTime::Reset(c.dCycle, c.nCycles);
        g_bRun = true;
        SimuThread(&net.doc);
        EXPECT_EQ(FakeTime::s_vPauses, c.vPauses) << c.pName;
        // n matches the cycle count, because FakeTime clears g_bRun after exactly that many
        // cycles.
        EXPECT_EQ(net.Value(0, "n"), c.nCycles) << c.pName;
    }
}

TEST(Engine, RealTimeFollowsTheClock)
{
    MessageLog messages;
    ScriptedDoc net({kClock});
    net.doc.m_nSleepTime = 10;
    net.doc.m_dSimLength = 0;  // not used in real time
    CycleLog log{&net, {}};
    net.doc.m_simHooks = SimHooks{FakeTime::Now, FakeTime::Pause, CycleLog::Record, &log};
    // Each cycle takes 2 ms of work plus a 10 ms pause, so DTIME should be 0.012 from cycle 1 on,
    // and TIME 0.024 at cycle 2.
    FakeTime::Reset(0.002, 3);
    g_bRun = true;
    SimuThread(&net.doc);
    ASSERT_EQ(log.vCycles.size(), 3u);
    EXPECT_EQ(log.vCycles[0].dSeen, 0);
    EXPECT_EQ(log.vCycles[0].dSeenStep, 0);
    EXPECT_DOUBLE_EQ(log.vCycles[1].dSeenStep, 0.012) << "work plus pause";
    EXPECT_DOUBLE_EQ(log.vCycles[2].dSeen, 0.024);
}

// Waits for a condition the worker brings about; false after 20 s.
template <typename Condition>
bool WaitFor(Condition condition)
{
    // Polls once a millisecond; the 20 s limit only turns a hang into a failure.
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > tEnd) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(EngineThread, StartStopRestartWhileClicking)
{
    MessageLog messages;
    ScriptedDoc net({kClock, kClock});
    // A 1 ms sleep between cycles keeps the worker from running flat out while the test edits.
    net.doc.m_nSleepTime = 1;
    ASSERT_EQ(net.doc.Start(), 1);
    EXPECT_TRUE(g_bRun);
    ASSERT_TRUE(WaitFor([&] { return net.Value(0, "n") >= 3; }));
    for (int i = 0; i < 20; i++) {
        RunPause pause;
        net.doc.Selected(105, 5, 0);  // reorders the list under the worker
    }
    net.doc.Stop();
    net.doc.Start();  // must wait for the first worker
    ASSERT_TRUE(WaitFor([&] { return net.Value(0, "n") >= 6; }));
    net.doc.Stop();
    net.doc.WaitForWorker();
    EXPECT_FALSE(g_bRun);
    double nAfterStop = net.Value(0, "n");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(net.Value(0, "n"), nAfterStop) << "no worker runs after WaitForWorker";
    EXPECT_TRUE(messages.Messages().empty());
}

// Counts the worker's finished cycles for another thread.
struct CycleCounter {
    // Atomic because the worker increments it while the test thread reads it.
    std::atomic<int> nCycles{0};

    static void Count(void* pContext, double, int) { static_cast<CycleCounter*>(pContext)->nCycles++; }
    void WaitForNext() const
    {
        // Spins until the worker finishes at least one more cycle after this call.
        int nSeen = nCycles;
        while (nCycles == nSeen) std::this_thread::yield();
    }
};

TEST(EngineThread, EditsComeBetweenCycles)
{
    MessageLog messages;
    ScriptedDoc net({kClock});
    net.doc.m_nSimMode = 1;
    // The length is large enough that the run cannot end on its own during the 50 edits; Stop ends
    // it.
    net.doc.m_dSimLength = 1e9;
    CycleCounter counter;
    net.doc.m_simHooks.AfterCycle = CycleCounter::Count;
    net.doc.m_simHooks.pContext = &counter;
    ASSERT_EQ(net.doc.Start(), 1);
    for (int i = 0; i < 50; i++) {
        counter.WaitForNext();  // the worker gets its turn between two edits
        RunPause pause;
        double nBefore = net.Output(0, "n");
        // The sleep gives a worker that slipped past the RunPause time to change n, which the
        // assertion would then catch.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_EQ(net.Output(0, "n"), nBefore) << "a cycle ran during edit " << i;
    }
    net.doc.Stop();
    net.doc.WaitForWorker();
}

// Records each wait the host is asked to serve.
std::atomic<int> g_nServedWaits{0};

void CountServedWait(void (*Wait)(void*), void* pContext)
{
    g_nServedWaits++;
    // Counts the request, then runs the wait itself, so the RunPause still blocks as it would
    // without a host.
    Wait(pContext);
}

TEST(EngineThread, EditWaitsForTheCycleInProgressThroughTheHostsHook)
{
    MessageLog messages;
    g_hooks.WaitServing = CountServedWait;
    g_nServedWaits = 0;
    { RunPause idle; }
    EXPECT_EQ(g_nServedWaits, 0) << "no cycle in progress: no wait";

    std::promise<void> cycleBegun;
    std::atomic<bool> bCycleEnded{false};
    std::thread worker([&] {
        CycleInProgress cycle;
        cycleBegun.set_value();
        // The cycle is held open for 20 ms after the test thread is released, so the RunPause
        // below is constructed while the cycle is still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bCycleEnded = true;
    });
    cycleBegun.get_future().wait();
    {
        RunPause pause;
        EXPECT_TRUE(bCycleEnded) << "the edit began inside the cycle";
    }
    // Exactly one wait was served, for the one cycle in progress.
    EXPECT_EQ(g_nServedWaits, 1);
    worker.join();
}

TEST(EngineThread, StopEndsALongPauseEarly)
{
    ScriptedDoc net({kClock});
    // A 600000 ms sleep is ten minutes; Stop has to cut the pause short for the test to end within
    // 60 s.
    net.doc.m_nSleepTime = 600000;
    ASSERT_EQ(net.doc.Start(), 1);
    ASSERT_TRUE(WaitFor([&] { return net.Value(0, "n") >= 1; }));
    auto tStop = std::chrono::steady_clock::now();
    net.doc.Stop();
    net.doc.WaitForWorker();
    EXPECT_LT(std::chrono::steady_clock::now() - tStop, std::chrono::seconds(60));
    // Only the first cycle ran before the long pause.
    EXPECT_EQ(net.Value(0, "n"), 1);
}

TEST(EngineThread, FailingBlockEndsTheRunMidCycle)
{
    MessageLog messages;
    // The middle block calls a function nothing defines, so the first cycle fails at block 1.
    ScriptedDoc net({kClock, "module [y] = Bad() { y = missing(1); }", kClock});
    messages.Clear();  // of the compile's warning about missing
    net.doc.m_nSimMode = 1;
    ASSERT_EQ(net.doc.Start(), 1);
    net.doc.WaitForWorker();
    EXPECT_FALSE(g_bRun);
    EXPECT_EQ(net.Value(0, "n"), 1) << "blocks before the failing one ran";
    EXPECT_EQ(net.Value(2, "n"), 0) << "blocks after it did not";
    EXPECT_TRUE(net.vBlocks[1]->m_bError);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].sText, "Error: Function 'missing' not implemented at simulated time 0 s.\n");
}

TEST(EngineThread, WorkerHasStackForTheDeepestCalls)
{
    MessageLog messages;
    // down(3990) nests 3991 calls on the worker thread's stack.
    ScriptedDoc net({"module [y] = Deep() { y = down(3990); }\n"
                     "function r = down(n) { r = 0; if (n > 0) r = down(n - 1) + 1; }"});
    net.doc.m_nSimMode = 1;
    net.doc.m_dSimLength = 0.002;
    ASSERT_EQ(net.doc.Start(), 1);
    net.doc.WaitForWorker();
    EXPECT_EQ(net.Value(0, "y"), 3990);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(EngineThread, DeletingARunningDocumentStopsItsWorker)
{
    ScriptedDoc* pNet = new ScriptedDoc({kClock});
    pNet->doc.m_nSleepTime = 600000;
    ASSERT_EQ(pNet->doc.Start(), 1);
    ASSERT_TRUE(WaitFor([&] { return pNet->Value(0, "n") >= 1; }));
    // Deleting the document must stop its worker, and so clear g_bRun, before it returns.
    delete pNet;
    EXPECT_FALSE(g_bRun);
}

// A script that declares TIME or DTIME itself reads its own globals, which the
// engine must set; in a top-level block and in a block inside a subsystem.
TEST(Engine, EveryScriptSeesTheTimeAndStepItReads)
{
    // The variants declare TIME, DTIME or both, in either order, once with another global between
    // them, and once neither.
    const char* vScripts[] = {
        "module [t, dt] = Plain() { t = TIME; dt = DTIME; }",
        "var TIME, DTIME;\nmodule [t, dt] = Own() { t = TIME; dt = DTIME; }",
        "var DTIME, g, TIME;\nmodule [t, dt] = Swapped() { t = TIME; dt = DTIME; }",
        "var TIME;\nmodule [t, dt] = OwnTime() { t = TIME; dt = DTIME; }",
        "var DTIME;\nmodule [t, dt] = OwnStep() { t = TIME; dt = DTIME; }",
    };
    for (const char* pScript : vScripts) {
        for (bool bNested : {false, true}) {
            CModelDoc doc;
            CModelDoc* pInner = &doc;
            if (bNested) {
                doc.AddBlock(BLOCK_SUBSYSTEM, 0, 0);
                pInner = doc.m_pBlockCurr->m_pSubDoc;
            }
            pInner->AddBlock(BLOCK_FUNCTION, 100, 0);
            CBlockUnit* pBlock = pInner->m_pBlockCurr;
            pBlock->m_sScript = pScript;
            // Compiling the outer document also compiles the block inside the subsystem.
            ASSERT_EQ(doc.Compile(), 1) << pScript;
            doc.m_nSimMode = 1;
            doc.m_dSimLength = 0.01;
            doc.m_dStepTime = 0.001;
            ASSERT_EQ(doc.Start(), 1);
            doc.WaitForWorker();
            // Length 0.01 at 0.001 ends at 0.011, as in the first fixed-step case.
            EXPECT_EQ(OutputOf(*pBlock, "t"), 0.011) << pScript << (bNested ? " nested" : "");
            EXPECT_EQ(OutputOf(*pBlock, "dt"), 0.001) << pScript << (bNested ? " nested" : "");
        }
    }
}

TEST(Engine, UncompiledFunctionBlockIsAnAssertion)
{
    // A loaded block has no TIME until it is compiled.
    CModelDoc source;
    source.AddBlock(BLOCK_FUNCTION, 0, 0);
    std::stringstream file;
    // The block is saved and loaded without ever being compiled, so the loaded copy runs with no
    // TIME variable.
    source.Save(&file);
    CModelDoc loaded;
    ASSERT_EQ(loaded.Load(&file).sWhy, "");
    // The threadsafe style re-runs the test binary for the death test, which matters once threads
    // have run in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loaded.Execute(0, 0), testing::ExitedWithCode(255), "ASSERT: 'pVar == NULL'");
}

TEST(EngineThread, NestedDocumentDoesNotStart)
{
    CModelDoc doc;
    doc.AddBlock(BLOCK_SUBSYSTEM, 0, 0);
    // A subsystem's own document refuses to start (Start returns 0) and never sets the run flag.
    EXPECT_EQ(doc.m_pBlockCurr->m_pSubDoc->Start(), 0);
    EXPECT_FALSE(g_bRun);
    doc.Stop();  // while idle: nothing to do
    EXPECT_FALSE(g_bRun);
}

}  // namespace
