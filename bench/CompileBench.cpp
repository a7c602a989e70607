// Compile time of a long script with many functions, and of scripts with very
// many globals or functions, which must grow no faster than the script.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchScripts.h"
#include "model/CBlockUnit.h"
#include "model/CoreHooks.h"

namespace {

// About 2,000 lines: 110 functions of 18 lines and a module calling them.
std::string LongScript()
{
    std::string sScript = "var total;\n";
    const int kFunctions = 110;
    for (int i = 0; i < kFunctions; i++) {
        std::string sName = "f" + std::to_string(i);
        sScript += "function r = " + sName + "(x, lo, hi)\n{\n";
        sScript += "    var a = x * 2 + 1, b = (x - lo) / (hi - lo + 1);\n";
        sScript += "    r = a;\n";
        for (int j = 0; j < 6; j++) {
            sScript += "    if (r > hi) r = hi; else r = r + b * " + std::to_string(j) + ";\n";
            sScript += "    for (total = 0; total < 2; total += 1) { a = a ^ 0.5 + sin(b); }\n";
        }
        sScript += "    r = r + a;\n}\n";
    }
    sScript += "module [y] = Long(u)\n{\n";
    for (int i = 0; i < kFunctions; i++) sScript += "    y = y + f" + std::to_string(i) + "(u, 0, 1);\n";
    sScript += "}\n";
    return sScript;
}

void BM_Compile2000Lines(benchmark::State& state)
{
    std::string sScript = LongScript();
    int nLines = 0;
    for (char c : sScript) nLines += c == '\n';
    CBlockUnit block(BLOCK_FUNCTION, 0, 0);
    block.m_sScript = sScript;
    for (auto _ : state) {
        if (!block.Compile()) state.SkipWithError("script did not compile");
    }
    state.counters["lines"] = nLines;
    state.counters["s_per_1000_lines"] = benchmark::Counter(
        nLines / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Compile2000Lines)->Unit(benchmark::kMillisecond);

// Compiles the script over and over; each compile starts from a cleared block.
void CompileRepeatedly(benchmark::State& state, const std::string& sScript)
{
    CBlockUnit block(BLOCK_FUNCTION, 0, 0);
    block.m_sScript = sScript;
    for (auto _ : state) {
        if (!block.Compile()) state.SkipWithError("script did not compile");
    }
    state.counters["names_per_s"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CompileManyGlobals(benchmark::State& state)
{
    CompileRepeatedly(state, ManyGlobalsScript(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CompileManyGlobals)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CompileManyFunctions(benchmark::State& state)
{
    CompileRepeatedly(state, ManyFunctionsScript(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CompileManyFunctions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Functions that call a script function get routines of their own and are
// called, not generated in place: the per-function cost of that path.
std::string ManyCalledFunctionsScript(int nCount)
{
    std::string sScript;
    for (int i = 0; i < nCount; i++) {
        std::string sName = "f" + std::to_string(i);
        sScript += "function r = " + sName + "(x) { r = x + " + std::to_string(i) + "; if (x < 0) r = " + sName +
                   "(x + 1); }\n";
    }
    return sScript + SumModule(nCount, [](int i) { return "f" + std::to_string(i) + "(u)"; });
}

void BM_CompileManyCalledFunctions(benchmark::State& state)
{
    CompileRepeatedly(state, ManyCalledFunctionsScript(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_CompileManyCalledFunctions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
