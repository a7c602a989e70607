/*
 * Ties the Watchdog's expiry to one of two outcomes, chosen by m_bStoppable under m_mutex: the
 * process ends, or the run is left to stop. The report functions print the timeout and return its
 * status.
 */
#include "Deadline.h"

#include <unistd.h>

#include <cstdio>

#include "Commands.h"
#include "native/NativeCache.h"
#include "model/NumberText.h"

Deadline::Deadline(double dSeconds) : m_dSeconds(dSeconds), m_watchdog(dSeconds, [this] { OnExpiry(); }) {}

void Deadline::AllowStop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStoppable = true;
}

bool Deadline::Expired() const { return m_watchdog.Expired(); }

int Deadline::ReportTimeout() const
{
    std::fprintf(stderr, "corvane-sim: timed out after %g s\n", m_dSeconds);
    return kExitTimeout;
}

int Deadline::ReportTimeoutAt(double dSimTime) const
{
    std::string sTime;
    AppendShortest(sTime, dSimTime);
    std::fprintf(stderr, "corvane-sim: timed out: stopped after %g s at simulated time %s s\n", m_dSeconds,
                 sTime.c_str());
    return kExitTimeout;
}

void Deadline::OnExpiry()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStoppable) return;
    std::fprintf(stderr, "corvane-sim: timed out: stopped after %g s, before the run started\n", m_dSeconds);
    // _exit skips stdio's own flushing, so stdout is flushed first and rows already written reach
    // their reader.
    std::fflush(stdout);
    NativeCache::Abandon();
    // The lock is still held: AllowStop waits, so the command cannot go on
    // to a run while the process ends.
    _exit(kExitTimeout);
}
