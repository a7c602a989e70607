/*
 * A circular queue over fixed slots: m_nFirst marks the oldest waiting sample and m_nWaiting how
 * many follow it.
 */
#include "MonitorRing.h"

MonitorRing::MonitorRing(std::size_t nCapacity, std::size_t nProbes) : m_vSlots(nCapacity)
{
    for (MonitorSample& slot : m_vSlots) slot.vValues.resize(nProbes);
}

bool MonitorRing::Push(std::uint64_t nCycle, double dTime, const std::vector<const double*>& vValues)
{
    if (m_nWaiting == m_vSlots.size()) {
        m_nLost++;
        return false;
    }
    // With 4 slots, first at 3 and 2 waiting, the sample goes to slot (3 + 2) % 4 = 1.
    MonitorSample& slot = m_vSlots[(m_nFirst + m_nWaiting) % m_vSlots.size()];
    slot.nCycle = nCycle;
    slot.dTime = dTime;
    for (std::size_t i = 0; i < vValues.size(); i++) slot.vValues[i] = *vValues[i];
    m_nWaiting++;
    return true;
}

void MonitorRing::DrainInto(std::vector<MonitorSample>& vOut)
{
    for (; m_nWaiting > 0; m_nWaiting--) {
        vOut.push_back(m_vSlots[m_nFirst]);
        m_nFirst = (m_nFirst + 1) % m_vSlots.size();
    }
}
