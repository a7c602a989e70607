/*
 * Runs the accept loop of the command server and one thread per client session. Each slice a fresh
 * TargetSession is offered to Accept; on timeout it is dropped, so the stop flag is checked and
 * finished sessions reaped about every 100 ms. Sessions live in a std::list, which keeps each
 * element's address fixed for its thread.
 */
#include "TargetServer.h"

#include <chrono>

#include "TargetSession.h"

namespace {

// How often the accept loop looks at the stop flag and reaps sessions.
const FramedConnection::Timeout kAcceptSlice = std::chrono::milliseconds(100);

}  // namespace

TargetServer::~TargetServer() { JoinAll(); }

std::string TargetServer::Listen(const std::string& sAddress, std::uint16_t nPort)
{
    return m_listener.Listen(sAddress, nPort);
}

void TargetServer::Serve(const std::atomic<bool>& bStop)
{
    while (!bStop.load()) {
        JoinFinished();
        auto pSession = std::make_unique<TargetSession>(m_nNextId, m_network, m_writer, m_key);
        // A nonempty result means no client came in this slice, or the accept failed.
        if (!m_listener.Accept(pSession->Connection().Transport(), kAcceptSlice).empty()) continue;
        if (m_sessions.size() >= kMaxSessions) {
            pSession->Connection().Close();
            continue;
        }
        // Ids advance only for served sessions, so a refused client's id is reused.
        m_nNextId++;
        m_sessions.emplace_back();
        Running& running = m_sessions.back();
        running.pSession = std::move(pSession);
        // Capturing &running is sound because std::list never moves an element when others are
        // added or erased.
        running.thread = std::thread([this, &running] {
            running.pSession->Serve(m_bStopSessions);
            // Set after Serve returns, so JoinFinished joins only threads that have ended.
            running.bDone.store(true);
        });
    }
    m_listener.Close();
    JoinAll();
}

void TargetServer::JoinFinished()
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (!it->bDone.load()) {
            ++it;
            continue;
        }
        it->thread.join();
        it = m_sessions.erase(it);
    }
}

void TargetServer::JoinAll()
{
    // Setting the shared flag makes every session leave its loop, so the joins below finish.
    m_bStopSessions.store(true);
    for (Running& running : m_sessions) {
        if (running.thread.joinable()) running.thread.join();
    }
    m_sessions.clear();
}
