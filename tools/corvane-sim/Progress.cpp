/*
 * Shows a progress line on stderr while the engine's worker runs, and stops a real-time run once
 * its wall-clock span is over. WaitForRun polls every 10 ms while the run flag is set, redrawing
 * through Show at most every 200 ms. Show keeps the printed width so that Clear can blank exactly
 * that much once the worker has ended.
 */
#include "Progress.h"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "Arguments.h"
#include "script/RunFlag.h"
#include "model/CModelDoc.h"
#include "RunRecord.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::chrono::seconds kQuietStart(1);
const std::chrono::milliseconds kRefresh(200);
const std::chrono::milliseconds kPoll(10);

}  // namespace

Progress::Progress(bool bQuiet, double dLength)
    : m_bEnabled(!bQuiet && isatty(STDERR_FILENO)), m_dLength(dLength), m_tStart(Clock::now())
{
}

void Progress::WaitForRun(CModelDoc& doc, const RunRecord& record, double dRealTime)
{
    const bool bRealTime = dRealTime > 0;
    const Clock::time_point tEnd = SteadyTimeAfter(dRealTime);
    // The first redraw falls due exactly one second after construction: a start at 0 s gives
    // tShown 0.8 s, so 200 ms have passed at 1.0 s.
    Clock::time_point tShown = m_tStart + kQuietStart - kRefresh;
    // With no terminal and no real-time limit there is nothing to poll for, so the loop is skipped
    // and only the wait for the worker remains.
    while (g_bRun && (m_bEnabled || bRealTime)) {
        std::this_thread::sleep_for(kPoll);
        Clock::time_point tNow = Clock::now();
        if (bRealTime && tNow >= tEnd) doc.Stop();
        if (m_bEnabled && tNow - tShown >= kRefresh) {
            Show(doc.m_dSimTime, record.Cycles());
            tShown = tNow;
        }
    }
    doc.WaitForWorker();
    Clear();
}

void Progress::Show(double dSimTime, long long nCycles)
{
    double dElapsed = std::chrono::duration<double>(Clock::now() - m_tStart).count();
    char szLine[128];
    int nWidth = std::snprintf(szLine, sizeof szLine, "\rsimulated %.3f s of %g s, %.0f cycles/s", dSimTime, m_dLength,
                               nCycles / dElapsed);
    std::fputs(szLine, stderr);
    m_nWidth = static_cast<std::size_t>(nWidth);
}

void Progress::Clear()
{
    if (m_nWidth == 0) return;
    // Overwrites the line with as many spaces as it had, then puts the cursor back at its start.
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(m_nWidth), "");
    m_nWidth = 0;
}
