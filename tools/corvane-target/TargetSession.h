#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "target/SecureConnection.h"
#include "target/TargetFrame.h"
#include "target/TargetKey.h"

class HeldNetwork;
class WriterRole;

// One client's connection, served on a thread of its own: the handshake,
// then one command at a time, and the samples of its monitor between them.
// Anything the channel refuses closes this connection and nothing else.
class TargetSession {
public:
    TargetSession(std::uint64_t nId, HeldNetwork& network, WriterRole& writer, const TargetKey& key)
        : m_nId(nId), m_network(network), m_writer(writer), m_key(key)
    {
    }
    TargetSession(const TargetSession&) = delete;
    TargetSession& operator=(const TargetSession&) = delete;

    SecureConnection& Connection() { return m_connection; }
    // Serves until the client leaves, the channel fails or bStop is set.
    void Serve(const std::atomic<bool>& bStop);

private:
    bool Handle(const TargetFrame& frame);
    bool Greet(const std::string& sPayload);
    bool Reply(const std::string& sRefusal);
    bool WriteCommandOf(const std::string& sPayload);
    bool VerifyCommandOf(const std::string& sPayload);
    bool MonitorCommandOf(const std::string& sPayload);
    bool ChangeBy(std::string (HeldNetwork::*change)());
    bool SendSamples();
    void EndMonitor();

    const std::uint64_t m_nId;
    HeldNetwork& m_network;
    WriterRole& m_writer;
    const TargetKey& m_key;
    SecureConnection m_connection;
    bool m_bGreeted = false;
    // The monitor, while one is asked for.
    bool m_bMonitoring = false;
    int m_nMonitor = -1;
    std::uint64_t m_nMonitorRun = 0;
    std::size_t m_nMonitorValues = 0;
    std::uint64_t m_nLostSent = 0;
};
