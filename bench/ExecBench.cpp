// One block of typical controller statements run for many cycles, against
// the same computation written as plain C++.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchScripts.h"
#include "model/CBlockUnit.h"
#include "model/CVariable.h"

namespace {

// The same step serves as DTIME and as the time step of each cycle, so the interpreted and the
// native loop integrate alike.
constexpr double kStep = 0.001;

// The error falls from 0.5 by 0.001 a cycle and repeats every 1000 cycles: i = 0 gives 0.5, i =
// 999 gives -0.499, i = 1000 gives 0.5 again.
double ErrorAt(long i) { return 0.5 - 0.001 * static_cast<double>(i % 1000); }

void Set(CBlockUnit& block, const char* pName, double dValue) { block.GetVariable(pName)->m_dValue = dValue; }

void BM_InterpretedPid(benchmark::State& state)
{
    CBlockUnit block(BLOCK_FUNCTION, 0, 0);
    block.m_sScript = PidScript();
    if (!block.Compile()) state.SkipWithError("script did not compile");
    Set(block, "kp", 2);
    Set(block, "ki", 0.5);
    Set(block, "kd", 0.01);
    Set(block, "lo", -1);
    Set(block, "hi", 1);
    Set(block, "DTIME", kStep);
    // Looked up once, so the timed loop only writes the value and never searches for the name.
    CVariable* pE = block.GetVariable("e");
    long i = 0;
    for (auto _ : state) {
        pE->m_dValue = ErrorAt(i++);
        // i is raised before the call, so the first cycle runs at time kStep.
        if (!block.Execute(i * kStep, kStep)) state.SkipWithError("run failed");
    }
    benchmark::DoNotOptimize(block.GetVariable("u")->m_dValue);
    // The module body and the tree of sat together; with kInvert the rate counter reports seconds
    // per node per cycle.
    int nNodes = CountNodes(block.m_pStmt) + CountNodes(block.GetLibrary("sat"));
    state.counters["nodes"] = nNodes;
    state.counters["s_per_node"] =
        benchmark::Counter(nNodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InterpretedPid)->Iterations(1000000);

double Saturate(double x, double a, double b)
{
    double s = x;
    if (x > b) s = b;
    if (x < a) s = a;
    return s;
}

void BM_NativePid(benchmark::State& state)
{
    double kp = 2, ki = 0.5, kd = 0.01, integral = 0, last = 0, lo = -1, hi = 1, u = 0;
    long i = 0;
    for (auto _ : state) {
        double e = ErrorAt(i++);
        // Hides e from the optimizer, so the arithmetic below cannot be folded over the known
        // sequence of ErrorAt.
        benchmark::DoNotOptimize(e);
        double p = kp * e;
        integral = integral + ki * e * kStep;
        double d = kd * (e - last) / kStep;
        last = e;
        u = Saturate(p + integral + d, lo, hi);
        benchmark::DoNotOptimize(u);
    }
}
BENCHMARK(BM_NativePid)->Iterations(1000000);

}  // namespace

BENCHMARK_MAIN();
