#include "CyclePacer.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;
// A sleep looks at the stop flag this often, so a long step stops soon.
constexpr std::int64_t kStopCheckNs = kNsPerSecond / 10;

std::int64_t NowNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kNsPerSecond + now.tv_nsec;
}

// Until the absolute time, through interruptions.
void SleepUntil(std::int64_t nWhen)
{
    const timespec until{static_cast<time_t>(nWhen / kNsPerSecond), static_cast<long>(nWhen % kNsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

}  // namespace

void CyclePacer::Begin() { m_nStart = NowNs(); }

bool CyclePacer::WaitFor(std::uint64_t nCycle, const std::atomic<bool>& bStop)
{
    const std::int64_t nDue = Due(nCycle);
    // The last piece of the sleep ends at the deadline itself: the checks
    // cost no precision.
    for (std::int64_t nNow = NowNs(); nNow < nDue; nNow = NowNs()) {
        if (bStop.load(std::memory_order_relaxed)) return false;
        SleepUntil(std::min(nDue, nNow + kStopCheckNs));
    }
    m_nWoke = NowNs();
    m_lateness.Add(static_cast<double>(m_nWoke - nDue) / kNsPerSecond);
    return !bStop.load(std::memory_order_relaxed);
}

void CyclePacer::Done(std::uint64_t nCycle)
{
    const std::int64_t nEnd = NowNs();
    m_execution.Add(static_cast<double>(nEnd - m_nWoke) / kNsPerSecond);
    if (nEnd > Due(nCycle + 1))
        m_nOverruns.store(m_nOverruns.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

std::int64_t CyclePacer::Due(std::uint64_t nCycle) const
{
    return m_nStart + static_cast<std::int64_t>(std::llround(static_cast<double>(nCycle) * m_dStepNs));
}
