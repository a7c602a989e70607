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
    if (!doc.Load(&file).Ok()) {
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
// 10,000 blocks make a network of about 20,000 links.
BENCHMARK(BM_UpdateNetwork)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// As many two-point links as a 4 MB file holds, and as many as a large network has.
const int kLinksIn4MB = (4 << 20) / worst_case::kLinkBytes;
const int kNetworkLinks = 20000;

void BM_UpdateIdenticalLongLinks(benchmark::State& state)
{
    CModelDoc doc;
    const int nFar = worst_case::kFar;
    for (int i = 0; i < state.range(0); i++) AddLink(doc, {{-nFar, -nFar}, {nFar, nFar}});
    TimeUpdate(state, doc);
}
BENCHMARK(BM_UpdateIdenticalLongLinks)->Arg(kNetworkLinks)->Arg(kLinksIn4MB)->Unit(benchmark::kMillisecond);

// The crowding drawings of the worst-case files with more links than a file
// may hold. Arguments: the kind and the number of links.
void BM_UpdateCrowdingLinks(benchmark::State& state)
{
    const int nKind = static_cast<int>(state.range(0));
    const size_t nLinks = static_cast<size_t>(state.range(1));
    CModelDoc doc;
    for (size_t i = 0; i < nLinks; i++) {
        const worst_case::LinkEnds e = worst_case::CrowdingLink(nKind, i, nLinks);
        AddLink(doc, {{e.x0, e.y0}, {e.x1, e.y1}});
    }
    state.SetLabel(worst_case::KindName(nKind));
    TimeUpdate(state, doc);
}
BENCHMARK(BM_UpdateCrowdingLinks)
    ->ArgsProduct({{worst_case::CROSSING_LINKS, worst_case::PARALLEL_LINKS, worst_case::CONVERGING_LINKS},
                   {kNetworkLinks}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
