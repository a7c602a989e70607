/*
 * Keeps the target's single network: the bundle and hash loaded from or written to a
 * StoredNetwork, plus the document and PacedRun while it runs. Each public method takes m_mutex,
 * so requests from different connections are serialized. EndRun and StartLocked expect the lock
 * already held. m_nRun counts started runs, so a subscription taken in one run is ignored by Drain
 * and Unsubscribe after a restart.
 */
#include "HeldNetwork.h"

#include "model/CModelDoc.h"
#include "target/NetworkHash.h"

HeldNetwork::~HeldNetwork()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    EndRun();
}

void HeldNetwork::Restore(bool bStart)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string sWhy;
    switch (m_stored.Load(m_bundle, m_sHash, sWhy)) {
    case StoredNetwork::Loaded::kNone:
        return;
    case StoredNetwork::Loaded::kRefused:
        m_bundle = NetworkBundle();
        m_sHash.clear();
        m_sProblem = "the stored network '" + m_stored.FilePath() + "' is refused: " + sWhy;
        return;
    case StoredNetwork::Loaded::kNetwork:
        break;
    }
    // The stored hash is what was written; the network must still be that.
    std::string sHash;
    // A hash that cannot be computed, or that differs, drops the bundle. Status then reports EMPTY
    // with m_sProblem as the failure.
    if (!BundleHash(m_bundle, sHash, sWhy) || !(sHash == m_sHash)) {
        m_sProblem = "the stored network '" + m_stored.FilePath() + "' is refused: " +
                     (sWhy.empty() ? std::string("its hash does not match its contents") : sWhy);
        m_bundle = NetworkBundle();
        m_sHash.clear();
        return;
    }
    // A start failure is kept in m_sProblem so Status can show it.
    if (bStart) m_sProblem = StartLocked();
}

std::string HeldNetwork::Write(const NetworkBundle& bundle, bool bStopFirst)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Running() && !bStopFirst) return "running: stop the network first, or write with stop";
    // Loading a network sets the process's compiler hooks, which a run uses
    // too: the run ends first.
    EndRun();
    // If hashing or storing fails, the run has already ended but the held bundle and hash stay as
    // they were.
    std::string sHash, sWhy;
    if (!BundleHash(bundle, sHash, sWhy)) return sWhy;
    if (!m_stored.Store(bundle, sHash, sWhy)) return sWhy;
    m_bundle = bundle;
    m_sHash = sHash;
    m_sProblem.clear();
    return "";
}

std::string HeldNetwork::Erase()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An erase that fails after this leaves the network held but stopped.
    EndRun();
    std::string sWhy;
    if (!m_stored.Erase(sWhy)) return sWhy;
    m_bundle = NetworkBundle();
    m_sHash.clear();
    m_sProblem.clear();
    return "";
}

std::string HeldNetwork::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Running()) return "already running";
    return StartLocked();
}

std::string HeldNetwork::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Running()) return "not running";
    m_pRun->Stop();
    return "";
}

void HeldNetwork::Status(TargetStatus& status) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reset first, then filled by the run, then overridden by the held state: EMPTY without a
    // hash, STOPPED without a run. A run that exists keeps the state it reported.
    status = TargetStatus();
    if (m_pRun) m_pRun->FillStatus(status);
    status.sHash = m_sHash;
    status.bNative = m_options.bNative;
    if (m_sHash.empty()) status.nState = TargetStatus::EMPTY;
    else if (!m_pRun) status.nState = TargetStatus::STOPPED;
    // A run's own failure text takes precedence over m_sProblem.
    if (status.sFailure.empty()) status.sFailure = m_sProblem;
}

std::string HeldNetwork::Hash() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sHash;
}

std::string HeldNetwork::Subscribe(const std::vector<std::string>& vProbes, std::uint64_t nEvery,
                                   std::size_t nCapacity, int& nId, std::uint64_t& nRun)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Running()) return "not running";
    std::string sWhy;
    nId = m_pRun->Subscribe(vProbes, nEvery, nCapacity, sWhy);
    nRun = m_nRun;
    return nId < 0 ? sWhy : std::string();
}

bool HeldNetwork::Drain(int nId, std::uint64_t nRun, std::vector<MonitorSample>& vOut, std::uint64_t& nLost)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // False when there is no run, when the run number differs, or when the run's own Drain returns
    // false.
    return m_pRun && nRun == m_nRun && m_pRun->Drain(nId, vOut, nLost);
}

void HeldNetwork::Unsubscribe(int nId, std::uint64_t nRun)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pRun && nRun == m_nRun) m_pRun->Unsubscribe(nId);
}

// A run that stopped or failed still exists but is not running, so Start may replace it.
bool HeldNetwork::Running() const { return m_pRun && m_pRun->State() == TargetStatus::RUNNING; }

// The run goes before its document.
void HeldNetwork::EndRun()
{
    if (m_pRun) m_pRun->Stop();
    m_pRun.reset();
    m_pDoc.reset();
}

std::string HeldNetwork::StartLocked()
{
    if (m_sHash.empty()) return "no network: write one first";
    EndRun();
    std::string sWhy;
    // Built in locals and moved in only when loading, Prepare and Start all succeed. On failure
    // the held run stays ended.
    auto pDoc = std::make_unique<CModelDoc>();
    if (!LoadBundle(m_bundle, *pDoc, sWhy)) return sWhy;
    auto pRun = std::make_unique<PacedRun>(*pDoc, m_options);
    if (!pRun->Prepare(sWhy) || !pRun->Start(sWhy)) return sWhy;
    m_pDoc = std::move(pDoc);
    m_pRun = std::move(pRun);
    // Raised only on success, which invalidates subscriptions taken in the previous run.
    m_nRun++;
    return "";
}
