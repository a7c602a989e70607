#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "target/MonitorSample.h"

// One subscriber's samples waiting to be sent: a fixed number of slots,
// each with room for every probe, all allocated up front, so pushing never
// allocates. When every slot is taken the new sample is dropped and
// counted: a subscriber that cannot keep up loses samples, and the run
// never waits for it. Not locked itself: MonitorHub locks around it.
class MonitorRing {
public:
    MonitorRing(std::size_t nCapacity, std::size_t nProbes);

    // Copies the values into a free slot; false, counting a loss, when none is free.
    bool Push(std::uint64_t nCycle, double dTime, const std::vector<const double*>& vValues);
    // Appends the waiting samples to vOut, oldest first, and frees their slots.
    void DrainInto(std::vector<MonitorSample>& vOut);

    std::uint64_t Lost() const { return m_nLost; }

private:
    std::vector<MonitorSample> m_vSlots;
    std::size_t m_nFirst = 0;
    std::size_t m_nWaiting = 0;
    std::uint64_t m_nLost = 0;
};
