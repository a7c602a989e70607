/*
 * Runs a target connection on a thread of its own. The public calls only queue jobs under m_mutex
 * and wake the thread. The thread runs the jobs one at a time against m_client and posts what
 * became of them back as events. Between jobs it polls: it reads samples while monitoring and asks
 * the status once each period while connected. The client, the monitoring flag and the status time
 * are used by the thread alone; the jobs, the events and the quit flag are shared and locked.
 */
#include "windows/TargetLink.h"

#include <chrono>
#include <utility>

#include "platform/Window.h"
#include "target/TargetKey.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kConnectTimeout = 5s;
// Status, verify, erase, start, stop and monitor answer at once; a write
// waits for the target to compile and check the network.
constexpr auto kReplyTimeout = 5s;
constexpr auto kWriteTimeout = 60s;
constexpr auto kStatusPeriod = 1s;
// How long a read of samples may hold back the next command.
constexpr auto kSampleWait = 50ms;

}  // namespace

TargetLink::TargetLink(HWND hNotify, UINT nMessage)
    : m_hNotify(hNotify), m_nMessage(nMessage), m_thread([this] { Serve(); })
{
}

// Jobs still queued are dropped. RunNextJob checks the quit flag before the queue, and Serve then
// disconnects.
TargetLink::~TargetLink()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void TargetLink::Connect(const std::string& sAddress, std::uint16_t nPort, const std::string& sKeyFile)
{
    Job job(Command::kConnect);
    job.sAddress = sAddress;
    job.nPort = nPort;
    job.sText = sKeyFile;
    Queue(std::move(job));
}

void TargetLink::Write(NetworkBundle bundle, bool bStopFirst)
{
    Job job(Command::kWrite);
    job.bundle = std::move(bundle);
    job.bStopFirst = bStopFirst;
    Queue(std::move(job));
}

void TargetLink::Verify(const std::string& sHash)
{
    Job job(Command::kVerify);
    job.sText = sHash;
    Queue(std::move(job));
}

void TargetLink::Erase() { Queue(Job(Command::kErase)); }

void TargetLink::Start() { Queue(Job(Command::kStart)); }

void TargetLink::Stop() { Queue(Job(Command::kStop)); }

void TargetLink::Monitor(const std::vector<std::string>& vProbes, std::uint32_t nEvery)
{
    Job job(Command::kMonitor);
    job.vProbes = vProbes;
    job.nEvery = nEvery;
    Queue(std::move(job));
}

std::vector<TargetLink::Event> TargetLink::TakeEvents()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Leaving the list empty lets the next Post announce itself with a new message.
    return std::exchange(m_vEvents, {});
}

void TargetLink::Queue(Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_qJobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void TargetLink::Serve()
{
    while (RunNextJob()) {
        if (m_client.IsConnected() && m_bMonitoring) ReadSamples();
        if (m_client.IsConnected() && std::chrono::steady_clock::now() >= m_tNextStatus) AskStatus();
    }
    m_client.Disconnect();
}

// Runs the next command when one waits, or waits for one until there is
// something else to do; false once the link ends.
bool TargetLink::RunNextJob()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // With no connection there is nothing to poll, so the thread waits only for a job or quit.
    // While monitoring, the deadline is now: the wait returns at once, and the 50 ms wait in
    // ReadSamples paces the loop. Otherwise the thread sleeps until the next status is due, and it
    // returns true with no job so that Serve polls.
    auto bWake = [this] { return m_bQuit || !m_qJobs.empty(); };
    if (!m_client.IsConnected())
        m_changed.wait(lock, bWake);
    else
        m_changed.wait_until(lock, m_bMonitoring ? std::chrono::steady_clock::now() : m_tNextStatus, bWake);
    if (m_bQuit) return false;
    if (m_qJobs.empty()) return true;
    const Job job = std::move(m_qJobs.front());
    m_qJobs.pop_front();
    // The lock is released before the command runs, so callers can queue jobs and take events
    // during a 60 s write.
    lock.unlock();
    Run(job);
    return true;
}

void TargetLink::Run(const Job& job)
{
    Event event;
    event.nCommand = job.nCommand;
    event.sWhy = job.nCommand == Command::kConnect ? ConnectTo(job) : RunCommand(job, event);
    // A command that lost the connection has already posted kLost, so no kDone follows. A connect
    // is never treated this way: its failure comes back as kDone with the reason.
    if (job.nCommand != Command::kConnect && Lost(event.sWhy)) return;
    Post(std::move(event));
    // What the command changed shows at once.
    if (m_client.IsConnected()) AskStatus();
}

std::string TargetLink::ConnectTo(const Job& job)
{
    TargetKey key;
    if (std::string sWhy = key.Load(job.sText); !sWhy.empty()) return sWhy;
    m_bMonitoring = false;
    return m_client.Connect(job.sAddress, job.nPort, key, kConnectTimeout);
}

std::string TargetLink::RunCommand(const Job& job, Event& event)
{
    // While disconnected, Lost sees this reason with no connection and reports the command as
    // kLost instead of kDone.
    if (!m_client.IsConnected()) return "not connected";
    // The timeout stays set on the client after the command; AskStatus sets the short one again
    // after a write.
    m_client.SetReplyTimeout(job.nCommand == Command::kWrite ? kWriteTimeout : kReplyTimeout);
    switch (job.nCommand) {
    case Command::kWrite: return m_client.Write(job.bundle, job.bStopFirst);
    case Command::kVerify: return m_client.Verify(job.sText, event.bEqual, event.sStoredHash);
    case Command::kErase: return m_client.Erase();
    case Command::kStart: return m_client.Start();
    case Command::kStop: return m_client.Stop();
    case Command::kMonitor: {
        std::string sWhy = m_client.Monitor(job.vProbes, job.nEvery);
        // Only a success changes the flag: probes start or change monitoring, and none ends it.
        if (sWhy.empty()) m_bMonitoring = !job.vProbes.empty();
        return sWhy;
    }
    case Command::kConnect: break;
    }
    return "";
}

void TargetLink::AskStatus()
{
    // The next status is scheduled from the start of this call, so a slow reply does not delay the
    // period by its own wait.
    m_tNextStatus = std::chrono::steady_clock::now() + kStatusPeriod;
    m_client.SetReplyTimeout(kReplyTimeout);
    Event event;
    event.nKind = Event::Kind::kStatus;
    event.sWhy = m_client.Status(event.status);
    if (!Lost(event.sWhy)) Post(std::move(event));
}

void TargetLink::ReadSamples()
{
    Event event;
    event.nKind = Event::Kind::kSamples;
    const std::string sWhy = m_client.NextSamples(event.batch, kSampleWait);
    if (Lost(sWhy)) return;
    // An empty read is not posted, and neither is a refusal that leaves the connection up.
    if (!event.batch.vSamples.empty() || event.batch.nLost != 0) Post(std::move(event));
}

bool TargetLink::Lost(const std::string& sWhy)
{
    // A failure while still connected was a refusal; the caller reports it as the command's
    // answer.
    if (sWhy.empty() || m_client.IsConnected()) return false;
    m_bMonitoring = false;
    Event event;
    event.nKind = Event::Kind::kLost;
    event.sWhy = sWhy;
    Post(std::move(event));
    return true;
}

// One message announces every event that waits; the handler takes them all.
void TargetLink::Post(Event event)
{
    bool bFirst;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bFirst = m_vEvents.empty();
        m_vEvents.push_back(std::move(event));
    }
    // Only the event that found the list empty posts a message, and it does so after the lock is
    // released.
    if (bFirst) PostMessage(m_hNotify, m_nMessage, 0, 0);
}
