#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PacedRun.h"
#include "StoredNetwork.h"
#include "target/NetworkBundle.h"
#include "target/TargetStatus.h"

class CModelDoc;
class IoChannel;

// The one network a target holds, its stored copy and its run, shared by
// every client's connection. Each call is whole under one lock, so a write,
// a start and a status from three clients never see half of each other.
// Every refusal is said for a person; "" means done.
class HeldNetwork {
public:
    HeldNetwork(StoredNetwork& stored, const PacedRunOptions& options) : m_stored(stored), m_options(options) {}
    ~HeldNetwork();
    HeldNetwork(const HeldNetwork&) = delete;
    HeldNetwork& operator=(const HeldNetwork&) = delete;

    // Takes up the stored network at start-up. A stored network that does
    // not load is refused and the target starts empty, saying why in its
    // status.
    void Restore(bool bStart);

    std::string Write(const NetworkBundle& bundle, bool bStopFirst);
    std::string Erase();
    std::string Start();
    std::string Stop();
    void Status(TargetStatus& status) const;
    std::string Hash() const;

    // A monitor of the running network; the id is for Drain and Unsubscribe
    // while that run lasts. Drain is false once the run it watched is gone:
    // stopped and started again, replaced or erased.
    std::string Subscribe(const std::vector<std::string>& vProbes, std::uint64_t nEvery, std::size_t nCapacity,
                          int& nId, std::uint64_t& nRun);
    bool Drain(int nId, std::uint64_t nRun, std::vector<MonitorSample>& vOut, std::uint64_t& nLost);
    void Unsubscribe(int nId, std::uint64_t nRun);

private:
    bool Running() const;
    void EndRun();
    std::string StartLocked();

    StoredNetwork& m_stored;
    const PacedRunOptions m_options;
    mutable std::mutex m_mutex;
    NetworkBundle m_bundle;
    std::string m_sHash;
    std::string m_sProblem;  // why the target holds nothing it was given, or why the last run could not start
    // A run works on a document of its own, loaded afresh, so every run
    // starts where `corvane-sim run` starts.
    std::unique_ptr<CModelDoc> m_pDoc;
    std::unique_ptr<PacedRun> m_pRun;
    std::uint64_t m_nRun = 0;  // counts runs, so a monitor knows its run is gone
};
