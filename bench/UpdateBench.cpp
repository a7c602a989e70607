// Finding every link end again from the drawing: on the files that cost
// loading the most, on drawings made to crowd the lookups (long links
// crossing in one point, side by side, ending in one point, over one another)
// and on a plain network.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "WorstCaseFiles.h"

namespace {


void AddLink(CModelDoc& doc, const std::vector<Point>& vPoints)
{
    CLinkUnit* pLink = new CLinkUnit();
    for (const Point& pt : vPoints) pLink->AddPoint(pt.x, pt.y);
    doc.m_lLinkLst.push_back(pLink);
}

void TimeUpdate(benchmark::State& state, CModelDoc& doc)
{
    for (auto _ : state) doc.Update();
    state.counters["links"] = static_cast<double>(doc.m_lLinkLst.size());
}

// Arguments: the kind of file and its size in MB.
void BM_UpdateWorstCaseFile(benchmark::State& state)
{
    const int nKind = static_cast<int>(state.range(0));
    std::istringstream file(worst_case::Build(nKind, static_cast<size_t>(state.range(1)) << 20));
    CModelDoc doc;
    if (!doc.Load(&file)) {
        state.SkipWithError("the file does not load");
        return;
    }
    state.SetLabel(worst_case::KindName(nKind));
    TimeUpdate(state, doc);
}
BENCHMARK(BM_UpdateWorstCaseFile)
    ->ArgsProduct({benchmark::CreateDenseRange(0, worst_case::KIND_COUNT - 1, 1), {1, 4}})
    ->Unit(benchmark::kMillisecond);

// Function blocks in rows of 25, each output wired to the next block's input
// and, by a branch off that link, to the input of the block below.
void BM_UpdateNetwork(benchmark::State& state)
{
    CModelDoc doc;
    std::vector<CBlockUnit*> vBlocks;
    for (int i = 0; i < state.range(0); i++) {
        doc.AddBlock(BLOCK_FUNCTION, 40 + 200 * (i % 25), 40 + 100 * (i / 25));
        vBlocks.push_back(doc.m_pBlockCurr);
        doc.m_pBlockCurr->InitBlock();
    }
    for (size_t i = 0; i + 1 < vBlocks.size(); i++) {
        const CVariable* pOut = vBlocks[i]->m_vOutput[0];
        const CVariable* pIn = vBlocks[i + 1]->m_vInput[0];
        AddLink(doc, {{pOut->m_nPortX, pOut->m_nPortY}, {pIn->m_nPortX, pIn->m_nPortY}});
        if (i + 25 >= vBlocks.size()) continue;
        const CVariable* pBelow = vBlocks[i + 25]->m_vInput[0];
        AddLink(doc, {{pOut->m_nPortX + 20, pOut->m_nPortY}, {pOut->m_nPortX + 20, pBelow->m_nPortY},
                      {pBelow->m_nPortX, pBelow->m_nPortY}});
    }
    TimeUpdate(state, doc);
}
BENCHMARK(BM_UpdateNetwork)->Arg(1000)->Unit(benchmark::kMillisecond);

// As many two-point links as a 4 MB file holds.
const int kLinksIn4MB = (4 << 20) / worst_case::kLinkBytes;

void BM_UpdateIdenticalLongLinks(benchmark::State& state)
{
    CModelDoc doc;
    const int nFar = worst_case::kFar;
    for (int i = 0; i < kLinksIn4MB; i++) AddLink(doc, {{-nFar, -nFar}, {nFar, nFar}});
    TimeUpdate(state, doc);
}
BENCHMARK(BM_UpdateIdenticalLongLinks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
