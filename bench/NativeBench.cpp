// One cycle of the benchmark network compiled to C, in process: the figure
// to hold against BM_ExecuteCycle and the hand-written C++ ring.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model/CModelDoc.h"
#include "native/NativeLibrary.h"
#include "native/NativeNetwork.h"
#include "native/NetworkTranslator.h"
#include "ChainNetwork.h"

namespace {

void BM_NativeCycle(benchmark::State& state)
{
    if (!NativeLibrary::CompilerPresent()) {
        state.SkipWithError("no C compiler");
        return;
    }
    CModelDoc doc;
    BuildChain(doc, static_cast<int>(state.range(0)));
    NetworkTranslator translator;
    std::string sSource, sWhy;
    // The process id in the folder name keeps concurrent runs from sharing files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("corvane-native-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string sFile = (dir / "chain.c").string(), sLibrary = (dir / "chain.so").string();
    NativeLibrary library;
    NativeNetwork network;
    // The chain stops at the first failing step, whose reason is left in sWhy and reported below;
    // the stream's state tells whether the source was written.
    bool bReady = translator.Translate(doc, "the benchmark chain", sSource, sWhy) &&
                  static_cast<bool>(std::ofstream(sFile) << sSource) && NativeLibrary::Compile({sFile}, sLibrary, sWhy) &&
                  library.Load(sLibrary, sWhy) && network.Create(library, "corvane_", sWhy);
    // Removed before bReady is checked, so the folder goes whether or not every step succeeded.
    std::filesystem::remove_all(dir);
    if (!bReady) {
        state.SkipWithError(sWhy.c_str());
        return;
    }
    double dTime = 0;
    // Time advances by 0.001 a cycle as in BM_ExecuteCycle, so both block-steps/s figures count
    // the same work.
    for (auto _ : state) benchmark::DoNotOptimize(network.Step(dTime += 0.001, 0.001));
    state.counters["block-steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NativeCycle)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
