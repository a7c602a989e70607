#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "target/SecureConnection.h"
#include "target/TargetMessages.h"

// A client of one target: connects with the key, then sends one command at a
// time and waits for its answer. Every call returns why it failed, said for
// a person ("target refused: busy", "cannot connect to 127.0.0.1:7350:
// Connection refused"), or "". A failure other than a refusal closes the
// connection.
class TargetClient {
public:
    using Timeout = SecureConnection::Timeout;

    // The handshake and hello; a target of another protocol version is refused.
    std::string Connect(const std::string& sAddress, std::uint16_t nPort, const TargetKey& key, Timeout timeout);
    // How long a command waits for its answer (30 s unless set).
    void SetReplyTimeout(Timeout timeout) { m_replyTimeout = timeout; }
    // The program the target said it runs, "corvane 2005".
    const std::string& TargetProgram() const { return m_sTargetProgram; }

    std::string Status(TargetStatus& status);
    // Refused while the target runs a network, unless bStopFirst.
    std::string Write(const NetworkBundle& bundle, bool bStopFirst);
    // Whether the target's stored network has sHash; sStoredHash says what it has.
    std::string Verify(const std::string& sHash, bool& bEqual, std::string& sStoredHash);
    std::string Erase();
    std::string Start();
    std::string Stop();
    // Samples the probes every nEvery-th cycle from now on; no probes stop it.
    std::string Monitor(const std::vector<std::string>& vProbes, std::uint32_t nEvery);
    // The next batch of samples, with the count lost before it; an empty
    // batch when none came within timeout (the connection stays open).
    std::string NextSamples(MonitorBatch& batch, Timeout timeout);
    void Disconnect();
    bool IsConnected() const { return m_connection.IsOpen(); }

private:
    std::string Command(TargetProtocol::MessageType nType, const std::string& sPayload,
                        TargetProtocol::MessageType nReplyType, std::string& sReply);
    std::string SimpleCommand(TargetProtocol::MessageType nType);
    std::string Hello();
    std::string ReceiveReply(TargetFrame& frame);
    std::string KeepBatch(const std::string& sPayload);
    std::string Broken(const std::string& sWhy);

    // Monitor batches that arrived while a command waited for its answer,
    // kept for NextSamples up to a bound past which the oldest are counted lost.
    static constexpr std::size_t kMaxPendingBatches = 64;

    SecureConnection m_connection;
    Timeout m_replyTimeout = std::chrono::seconds(30);
    std::string m_sTargetProgram;
    std::deque<MonitorBatch> m_qPending;
    std::uint64_t m_nLostPending = 0;
};
