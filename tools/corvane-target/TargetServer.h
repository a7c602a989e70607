#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <thread>

#include "TargetSession.h"
#include "WriterRole.h"
#include "target/FrameListener.h"
#include "target/TargetKey.h"

class HeldNetwork;

// The command server: accepts clients on the listening address and serves
// each on a thread of its own, at most kMaxSessions at a time; a client past
// that is closed at once, so a flood of connections costs no thread.
class TargetServer {
public:
    static constexpr std::size_t kMaxSessions = 32;

    TargetServer(HeldNetwork& network, const TargetKey& key) : m_network(network), m_key(key) {}
    ~TargetServer();
    TargetServer(const TargetServer&) = delete;
    TargetServer& operator=(const TargetServer&) = delete;

    // "" or why the address cannot be listened on.
    std::string Listen(const std::string& sAddress, std::uint16_t nPort);
    std::uint16_t Port() const { return m_listener.Port(); }
    // Serves until bStop is set, then closes every connection.
    void Serve(const std::atomic<bool>& bStop);

private:
    struct Running {
        std::unique_ptr<TargetSession> pSession;
        std::thread thread;
        std::atomic<bool> bDone{false};
    };

    void JoinFinished();
    void JoinAll();

    HeldNetwork& m_network;
    const TargetKey& m_key;
    WriterRole m_writer;
    FrameListener m_listener;
    std::atomic<bool> m_bStopSessions{false};
    std::list<Running> m_sessions;
    std::uint64_t m_nNextId = 1;
};
