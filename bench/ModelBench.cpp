// One simulation cycle and the file form of a chain of PID stages; loading the
// files that cost the most memory.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "script/RunFlag.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"
#include "ChainNetwork.h"
#include "WorstCaseFiles.h"

// Every allocation of the process is counted, so a benchmark can tell
// whether its steady state allocates.
std::atomic<long> g_nAllocations{0};

void* operator new(size_t nSize)
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(nSize)) return p;
    throw std::bad_alloc();
}

// The replaced operator new takes its memory from malloc, so free is right.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

void BM_ExecuteCycle(benchmark::State& state)
{
    CModelDoc doc;
    BuildChain(doc, static_cast<int>(state.range(0)));
    g_bRun = true;
    double dTime = 0;
    for (auto _ : state) benchmark::DoNotOptimize(doc.Execute(dTime += 0.001, 0.001));
    g_bRun = false;
    state.counters["block-steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExecuteCycle)->Arg(10)->Arg(100)->Arg(1000);

// Heap allocations per cycle once the network has run a few cycles.
void BM_ExecuteCycleAllocations(benchmark::State& state)
{
    CModelDoc doc;
    BuildChain(doc, static_cast<int>(state.range(0)));
    g_bRun = true;
    double dTime = 0;
    for (int i = 0; i < 10; i++) doc.Execute(dTime += 0.001, 0.001);
    long nBefore = g_nAllocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(doc.Execute(dTime += 0.001, 0.001));
    g_bRun = false;
    state.counters["allocations/cycle"] =
        static_cast<double>(g_nAllocations.load() - nBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ExecuteCycleAllocations)->Arg(100);

void BM_SaveLoad(benchmark::State& state)
{
    CModelDoc doc;
    BuildChain(doc, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::stringstream file;
        doc.Save(&file);
        CModelDoc loaded;
        benchmark::DoNotOptimize(loaded.Load(&file));
    }
}
BENCHMARK(BM_SaveLoad)->Arg(100);

// Reading a saved network, then what opening it in the program adds: the
// link ends found again from the drawing, and the compile a run starts with.
void BM_Load(benchmark::State& state)
{
    CModelDoc doc;
    BuildChain(doc, static_cast<int>(state.range(0)));
    std::stringstream saved;
    doc.Save(&saved);
    const std::string sFile = saved.str();
    for (auto _ : state) {
        std::stringstream file(sFile);
        CModelDoc loaded;
        benchmark::DoNotOptimize(loaded.Load(&file));
    }
}
BENCHMARK(BM_Load)->Arg(1000)->Unit(benchmark::kMillisecond);

// Loading the files that cost the most memory for their size, 4 MB each.
void BM_LoadWorstCase(benchmark::State& state)
{
    const int nKind = static_cast<int>(state.range(0));
    const std::string sFile = worst_case::Build(nKind, 4 << 20);
    state.SetLabel(worst_case::KindName(nKind));
    for (auto _ : state) {
        std::istringstream file(sFile);
        CModelDoc loaded;
        benchmark::DoNotOptimize(loaded.Load(&file));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sFile.size()));
}
BENCHMARK(BM_LoadWorstCase)->DenseRange(0, worst_case::KIND_COUNT - 1)->Unit(benchmark::kMillisecond);

void BM_Update(benchmark::State& state)
{
    CModelDoc doc;
    BuildChain(doc, static_cast<int>(state.range(0)));
    for (auto _ : state) doc.Update();
}
BENCHMARK(BM_Update)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Compile(benchmark::State& state)
{
    CModelDoc doc;
    BuildChain(doc, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(doc.Compile());
}
BENCHMARK(BM_Compile)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
