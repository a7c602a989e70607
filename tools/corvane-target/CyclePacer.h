#pragma once

#include <atomic>
#include <cstdint>

#include "LatencyHistogram.h"

// Paces cycles at absolute deadlines of the monotonic clock, start + n·step,
// so that lateness never adds up from cycle to cycle, and measures them: how
// late each cycle woke, how long it ran, and how many ended after the next
// one was due. A late cycle is not skipped: its deadline has passed, so it
// runs at once. Used by the run's thread only; the counts may be read from
// any thread.
class CyclePacer {
public:
    explicit CyclePacer(double dStep) : m_dStepNs(dStep * 1e9) {}

    // Cycle 0 is due now.
    void Begin();
    // Sleeps until cycle n is due; false, at once or within a tenth of a
    // second, when bStop is set.
    bool WaitFor(std::uint64_t nCycle, const std::atomic<bool>& bStop);
    // Cycle n ended now.
    void Done(std::uint64_t nCycle);

    const LatencyHistogram& Lateness() const { return m_lateness; }
    const LatencyHistogram& Execution() const { return m_execution; }
    std::uint64_t Overruns() const { return m_nOverruns.load(std::memory_order_relaxed); }

private:
    std::int64_t Due(std::uint64_t nCycle) const;

    double m_dStepNs;
    std::int64_t m_nStart = 0;
    std::int64_t m_nWoke = 0;
    LatencyHistogram m_lateness;
    LatencyHistogram m_execution;
    std::atomic<std::uint64_t> m_nOverruns{0};
};
