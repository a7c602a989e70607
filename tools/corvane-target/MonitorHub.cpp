/*
 * Keeps subscribers by id in a map under one mutex, each with its cells, interval and ring. An
 * atomic count of subscribers lets the run's Publish skip the lock when there are none.
 */
#include "MonitorHub.h"

#include <algorithm>

int MonitorHub::Subscribe(std::vector<const double*> vValues, std::uint64_t nEvery, std::size_t nCapacity)
{
    // Made before taking the lock: the run never waits for an allocation.
    auto pSubscriber = std::make_unique<Subscriber>(std::move(vValues), std::max<std::uint64_t>(nEvery, 1),
                                                    std::max<std::size_t>(nCapacity, 1));
    std::lock_guard<std::mutex> lock(m_mutex);
    const int nId = m_nNextId++;
    m_subscribers.emplace(nId, std::move(pSubscriber));
    m_nSubscribers.store(m_subscribers.size());
    return nId;
}

void MonitorHub::Unsubscribe(int nId)
{
    std::unique_ptr<Subscriber> pGone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_subscribers.find(nId);
        if (it == m_subscribers.end()) return;
        // Moved out so the ring is freed after the lock is released, not while Publish waits for
        // it.
        pGone = std::move(it->second);
        m_subscribers.erase(it);
        m_nSubscribers.store(m_subscribers.size());
    }
}

bool MonitorHub::Drain(int nId, std::vector<MonitorSample>& vOut, std::uint64_t& nLost)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_subscribers.find(nId);
    if (it == m_subscribers.end()) return false;
    it->second->ring.DrainInto(vOut);
    // The total lost since subscribing, not since the last drain.
    nLost = it->second->ring.Lost();
    return true;
}

void MonitorHub::Publish(std::uint64_t nCycle, double dTime)
{
    if (m_nSubscribers.load(std::memory_order_relaxed) == 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& entry : m_subscribers) {
        Subscriber& subscriber = *entry.second;
        // With nEvery 10, cycles 0, 10 and 20 are sampled; nEvery is at least 1, so the modulo
        // never divides by zero.
        if (nCycle % subscriber.nEvery == 0) subscriber.ring.Push(nCycle, dTime, subscriber.vValues);
    }
}
