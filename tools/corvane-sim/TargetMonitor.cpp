/*
 * Follows a monitor subscription on a connected client and writes each sample as a CSV row: the
 * time, then one value per probe. Run asks for the subscription, opens the CSV and writes its
 * header, then hands over to Follow. Follow polls for batches until a stop signal, until the count
 * is reached, or until a status request finds the run ended. The CSV is committed only when that
 * ends in success. Row and lost-sample counts live in the object across these calls.
 */
#include "TargetMonitor.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "Commands.h"
#include "model/NumberText.h"
#include "StopSignals.h"
#include "target/TargetClient.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a wait for samples lasts before the stop signals are looked at
// again, and how long without samples before the target is asked whether
// its network still runs.
constexpr auto kPoll = 100ms;
constexpr auto kQuietBeforeAsking = 1s;

}  // namespace

int TargetMonitor::Run()
{
    // Created before anything else, so Ctrl+C during setup already counts as a stop request and
    // does not end the process.
    StopSignals signals;
    // A refused monitor leaves no CSV behind, not even its header; samples
    // that come meanwhile wait in the client.
    if (std::string sWhy = m_client.Monitor(m_options.vProbes, m_options.nEvery); !sWhy.empty())
        return TargetFailed(sWhy);
    if (!m_csv.Open(m_options.sCsv.c_str())) return ::CannotWrite("target", m_options.sCsv.c_str(), 0, m_csv.Why());
    if (!m_csv.WriteLine(CsvHeader(m_options.vProbes))) return CannotWrite(errno);
    const int nStatus = Follow();
    if (m_nLost > 0)
        std::fprintf(stderr, "corvane-sim target: lost %llu samples: the client did not keep up\n",
                     static_cast<unsigned long long>(m_nLost));
    // Commit is called only when following ended in success. Any other status returns without it.
    if (nStatus == kExitOk && !m_csv.Commit())
        return ::CannotWrite("target", m_options.sCsv.c_str(), errno, m_csv.Why());
    return nStatus;
}

int TargetMonitor::Follow()
{
    // Timed from the start, so a target that never sends a sample is asked about after about a
    // second.
    Clock::time_point tLastSample = Clock::now();
    while (!StopSignals::Asked()) {
        MonitorBatch batch;
        if (std::string sWhy = m_client.NextSamples(batch, kPoll); !sWhy.empty()) return TargetFailed(sWhy);
        m_nLost += batch.nLost;
        bool bDone = false;
        if (!batch.vSamples.empty()) {
            tLastSample = Clock::now();
            if (int nStatus = Take(batch, bDone); nStatus != kExitOk || bDone) return nStatus;
        } else if (Clock::now() - tLastSample >= kQuietBeforeAsking) {
            if (int nStatus = AskWhetherRunning(bDone); nStatus != kExitOk || bDone) return nStatus;
            tLastSample = Clock::now();
        }
    }
    return kExitOk;
}

int TargetMonitor::Take(const MonitorBatch& batch, bool& bDone)
{
    for (const MonitorSample& sample : batch.vSamples) {
        if (int nStatus = WriteRow(sample)) return nStatus;
        // Rows count from 1, so with nCount 0 this never matches, and only a positive count ends
        // the monitor here. Samples left in the batch after the count are not written.
        bDone = ++m_nRows == m_options.nCount;
        if (bDone) return kExitOk;
    }
    // Flushed once per batch, not per row.
    return m_csv.Flush() ? kExitOk : CannotWrite(errno);
}

int TargetMonitor::WriteRow(const MonitorSample& sample)
{
    // A row needs exactly one value per requested probe. Any other size ends the monitor as a
    // target error.
    if (sample.vValues.size() != m_options.vProbes.size())
        return TargetFailed("the target sent samples of " + std::to_string(sample.vValues.size()) + " values for " +
                            std::to_string(m_options.vProbes.size()) + " probes");
    std::string sRow;
    AppendShortest(sRow, sample.dTime);
    for (double dValue : sample.vValues) {
        sRow += ',';
        AppendShortest(sRow, dValue);
    }
    return m_csv.WriteLine(sRow) ? kExitOk : CannotWrite(errno);
}

int TargetMonitor::AskWhetherRunning(bool& bEnded)
{
    TargetStatus status;
    if (std::string sWhy = m_client.Status(status); !sWhy.empty()) return TargetFailed(sWhy);
    // Any state other than RUNNING ends the monitor, including EMPTY and STOPPED. Ended picks the
    // exit status.
    bEnded = status.nState != TargetStatus::RUNNING;
    return bEnded ? Ended(status) : kExitOk;
}

// A run that ends after rows came, when no count was asked for, is the
// monitor's own end.
int TargetMonitor::Ended(const TargetStatus& status) const
{
    if (status.nState == TargetStatus::FAILED) {
        const std::string sWhy = status.sFailure.empty() ? "" : ": " + status.sFailure;
        std::fprintf(stderr, "corvane-sim target: the target's run failed%s\n", sWhy.c_str());
        return kExitRunError;
    }
    // No rows yet means the run was over before any sample came.
    if (m_nRows == 0) return TargetFailed("the target runs no network");
    if (m_options.nCount == 0) return kExitOk;
    return TargetFailed("the target's network stopped after " + std::to_string(m_nRows) + " of " +
                        std::to_string(m_options.nCount) + " rows");
}

int TargetMonitor::CannotWrite(int nError) const { return ::CannotWrite("target", m_options.sCsv.c_str(), nError); }
