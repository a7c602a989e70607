// The cost of the undo history on a network of PID stages: keeping the state
// after an edit, and one undo or redo step, which rebuilds the whole network
// (loaded, compiled, connected and checked) and lets the one shown go.
#include <benchmark/benchmark.h>

#include <memory>

#include "model/CModelDoc.h"
#include "model/EditHistory.h"
#include "ChainNetwork.h"

namespace {

void BM_RecordEdit(benchmark::State& state)
{
    CModelDoc doc;
    BuildChain(doc, static_cast<int>(state.range(0)));
    EditHistory history;
    history.Reset(doc);
    double dLength = 10;
    for (auto _ : state) {
        doc.m_dSimLength = dLength += 1;
        history.Record(doc, false);
    }
}
BENCHMARK(BM_RecordEdit)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_UndoStep(benchmark::State& state)
{
    auto pDoc = std::make_unique<CModelDoc>();
    BuildChain(*pDoc, static_cast<int>(state.range(0)));
    EditHistory history;
    history.Reset(*pDoc);
    pDoc->m_dSimLength = 20;
    history.Record(*pDoc, false);
    bool bUndo = true;
    FileResult refused;
    for (auto _ : state) {
        // Undo and redo in turn, so that every iteration has a step to take.
        pDoc = bUndo ? history.Undo("", refused) : history.Redo("", refused);
        if (!pDoc) state.SkipWithError("the step was not taken");
        bUndo = !bUndo;
    }
}
BENCHMARK(BM_UndoStep)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
