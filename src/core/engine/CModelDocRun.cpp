// The simulation engine: the run pass over a document and the worker thread
// that runs the root document cycle after cycle.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "script/RunFlag.h"
#include "script/SimulationStack.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"
#include "model/FixedStepClock.h"
#include "engine/RunPause.h"

struct SimWorker {
    pthread_t hThread;
};

namespace {

// A long pause still notices a cleared run flag this often.
const std::chrono::milliseconds kPauseSlice(5);

void* RunWorker(void* pDoc)
{
    SimuThread(static_cast<CModelDoc*>(pDoc));
    return nullptr;
}

// The pause after a real-time cycle: a fixed sleep time wins; otherwise the
// smoothed cycle time divided by the load fraction, with a floor for cycles
// shorter than a millisecond.
unsigned PauseAfterCycle(int32_t nSleepTime, int32_t nCpuLoad, double dCycleTime)
{
    if (nSleepTime > 0) return static_cast<unsigned>(nSleepTime);
    double dMs = dCycleTime * 1000;
    switch (nCpuLoad) {
    case 1:
        dMs = dCycleTime < 0.001 ? 1 : dMs / 0.75;
        break;
    case 2:
        dMs = dCycleTime < 0.001 ? 2 : dMs * 2;
        break;
    case 3:
        dMs = dCycleTime < 0.001 ? 4 : dMs * 4;
        break;
    default:
        return 0;
    }
    return static_cast<unsigned>(std::min(dMs, 4.0e9));
}

// One cycle of the root document, with the block lists held still.
void RunCycle(CModelDoc* pDoc, double dTime, double dDTime)
{
    pDoc->m_dSimTime = dTime;
    int bOk;
    {
        CycleInProgress cycle;
        bOk = pDoc->Execute(dTime, dDTime);
    }
    const SimHooks& hooks = pDoc->m_simHooks;
    if (hooks.AfterCycle != nullptr) hooks.AfterCycle(hooks.pContext, dTime, bOk);
}

}  // namespace

double MonotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void PauseWhileRunning(unsigned nMs)
{
    using namespace std::chrono;
    steady_clock::time_point tEnd = steady_clock::now() + milliseconds(nMs);
    while (g_bRun) {
        steady_clock::time_point tNow = steady_clock::now();
        if (tNow >= tEnd) return;
        std::this_thread::sleep_until(std::min(tEnd, tNow + kPauseSlice));
    }
}

SimHooks DefaultSimHooks() { return SimHooks{MonotonicSeconds, PauseWhileRunning, nullptr, nullptr}; }

// Links copy before blocks run, so every link adds one cycle of delay.
int CModelDoc::Execute(double dTime, double dDTime)
{
    if (!ExecuteLinks()) return 0;
    return ExecuteBlocks(dTime, dDTime);
}

int CModelDoc::ExecuteLinks()
{
    for (CLinkUnit* pLink : m_lLinkLst) {
        if (!pLink->Execute()) {
            g_bRun = false;
            return 0;
        }
    }
    return 1;
}

int CModelDoc::ExecuteBlocks(double dTime, double dDTime)
{
    for (CBlockUnit* pBlock : m_lBlockLst) {
        if (pBlock->m_nType == BLOCK_FUNCTION) {
            CVariable* pVar = pBlock->m_pTime;
            FATAL_IF(pVar == NULL);
            pVar->m_dValue = dTime;
            pVar = pBlock->m_pDTime;
            FATAL_IF(pVar == NULL);
            pVar->m_dValue = dDTime;
        }
        if (!pBlock->Execute(dTime, dDTime)) {
            g_bRun = false;
            return 0;
        }
    }
    return 1;
}

int CModelDoc::Start()
{
    if (m_pParentBlock != nullptr) return 0;
    // The worker of the last run may still finish its cycle after Stop.
    WaitForWorker();
    g_bRun = true;
    PreExecute();
    SimWorker* pWorker = new SimWorker;
    if (!StartWithSimulationStack(pWorker->hThread, RunWorker, this)) {
        delete pWorker;
        g_bRun = false;
        return 0;
    }
    m_pWorker = pWorker;
    return 1;
}

void CModelDoc::Stop() { g_bRun = false; }

void CModelDoc::WaitForWorker()
{
    if (m_pWorker == nullptr) return;
    pthread_join(m_pWorker->hThread, nullptr);
    delete m_pWorker;
    m_pWorker = nullptr;
}

int SimuThread(CModelDoc* pDoc)
{
    const SimHooks& hooks = pDoc->m_simHooks;
    g_bWatchRun = true;
    double dLast = 0.0;
    cv_fixed_clock clock = CV_FIXED_CLOCK_START;
    pDoc->m_dSimTime = 0.0;
    while (g_bRun) {
        double dNow = hooks.Now();
        bool bRealTime = pDoc->m_nSimMode == 0;
        if (bRealTime) {
            if (dLast == 0.0) dLast = dNow;
            RunCycle(pDoc, pDoc->m_dSimTime + (dNow - dLast), dNow - dLast);
            dLast = dNow;
        } else {
            double dDTime = cv_clock_begin(&clock);
            RunCycle(pDoc, clock.time, dDTime);
            if (clock.time > pDoc->m_dSimLength) g_bRun = false;
            else cv_clock_end(&clock, pDoc->m_dStepTime);
        }
        double dElapsed = hooks.Now() - dNow;
        pDoc->m_dCycleTime = (dElapsed + pDoc->m_dCycleTime) * 0.5;
        if (!bRealTime) continue;
        unsigned nPause = PauseAfterCycle(pDoc->m_nSleepTime, pDoc->m_nCpuLoad, pDoc->m_dCycleTime);
        if (nPause > 0) hooks.Pause(nPause);
    }
    g_bWatchRun = false;
    return 0;
}
