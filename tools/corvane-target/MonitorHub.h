#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "MonitorRing.h"

// The monitors of a run: each subscriber names the values it watches and
// how often, and finds its samples in a ring of its own. The run's thread
// publishes after each cycle; any other thread subscribes, drains and
// unsubscribes. One small lock guards the rings, held for a copy of a few
// values at a time.
class MonitorHub {
public:
    // Every nEvery-th cycle (from cycle 0) the values behind vValues are
    // sampled into a ring of nCapacity samples; the answer is the
    // subscriber's id. The cells must outlive the subscription.
    int Subscribe(std::vector<const double*> vValues, std::uint64_t nEvery, std::size_t nCapacity);
    void Unsubscribe(int nId);
    // Appends the subscriber's waiting samples to vOut and says how many it
    // lost so far; false for an id that is not subscribed.
    bool Drain(int nId, std::vector<MonitorSample>& vOut, std::uint64_t& nLost);

    // From the run's thread, after cycle nCycle at TIME dTime.
    void Publish(std::uint64_t nCycle, double dTime);

private:
    struct Subscriber {
        Subscriber(std::vector<const double*> vCells, std::uint64_t nDecimation, std::size_t nCapacity)
            : vValues(std::move(vCells)), nEvery(nDecimation), ring(nCapacity, vValues.size())
        {
        }
        std::vector<const double*> vValues;
        std::uint64_t nEvery;
        MonitorRing ring;
    };

    std::mutex m_mutex;
    std::map<int, std::unique_ptr<Subscriber>> m_subscribers;
    // How many there are, so that a cycle nobody watches takes no lock.
    std::atomic<std::size_t> m_nSubscribers{0};
    int m_nNextId = 1;
};
