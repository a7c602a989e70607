#include "RunRecord.h"

#include <cerrno>
#include <cstdio>

#include "Commands.h"
#include "CsvFile.h"
#include "script/RunFlag.h"
#include "model/CModelDoc.h"
#include "model/BlockPath.h"
#include "model/CoreHooks.h"
#include "model/NumberText.h"
#include "Network.h"

namespace {

// The record of the run under way: the core's message hook has no context.
RunRecord* s_pRunning = nullptr;

}  // namespace

bool RunRecord::Start(CModelDoc& doc)
{
    doc.m_simHooks.AfterCycle = AfterCycle;
    doc.m_simHooks.pContext = this;
    s_pRunning = this;
    m_pPassOn = g_hooks.AddBlockMessage;
    g_hooks.AddBlockMessage = NoteMessage;
    if (doc.Start()) return true;
    Finish();
    return false;
}

void RunRecord::Finish()
{
    g_hooks.AddBlockMessage = m_pPassOn;
    s_pRunning = nullptr;
}

int RunRecord::ReportFailure() const
{
    std::string sTime;
    AppendShortest(sTime, m_dFailTime);
    if (m_vMessages.empty()) std::fprintf(stderr, "corvane-sim: the run failed at simulated time %s s\n", sTime.c_str());
    // A block's message says when itself.
    for (const std::string& sMessage : m_vMessages) std::fprintf(stderr, "corvane-sim: run failed: %s\n", sMessage.c_str());
    return kExitRunError;
}

// The failing cycle's row is written too, whatever --every says: it holds the
// values as the failure left them.
void RunRecord::AfterCycle(void* pContext, double dTime, int bOk)
{
    static_cast<RunRecord*>(pContext)->Cycle(dTime, bOk);
}

void RunRecord::Cycle(double dTime, int bOk)
{
    long long nCycle = m_nCycles.fetch_add(1, std::memory_order_relaxed);
    if (!bOk) {
        m_bFailed = true;
        m_dFailTime = dTime;
    }
    bool bDue = nCycle % nEvery == 0;
    if (pCsv != nullptr && (bDue || !bOk)) WriteRow(dTime);
}

void RunRecord::NoteMessage(const CBlockUnit& block, unsigned nLine, unsigned nColumn, const char* pText)
{
    s_pRunning->m_vMessages.push_back(BlockMessageText(block, nLine, nColumn, pText));
}

// A row that cannot be written ends the run: the rest could not be either.
void RunRecord::WriteRow(double dTime)
{
    std::string sRow;
    AppendShortest(sRow, dTime);
    for (const double* pValue : vProbes) {
        sRow += ',';
        AppendShortest(sRow, *pValue);
    }
    if (pCsv->WriteLine(sRow)) return;
    m_nWriteError = errno != 0 ? errno : EIO;
    g_bRun = false;
}
