#include "TargetSession.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "HeldNetwork.h"
#include "WriterRole.h"
#include "target/TargetMessages.h"

namespace {

using TargetProtocol::MessageType;
using Timeout = SecureConnection::Timeout;

// A client must prove its key soon after it connects; one that says nothing
// holds no thread for long.
const Timeout kHandshakeTimeout = std::chrono::seconds(10);
// Once a frame starts, the whole of it (a write may be a large model).
const Timeout kFrameTimeout = std::chrono::seconds(60);
const Timeout kSendTimeout = std::chrono::seconds(10);
// How often a waiting connection looks at the stop flag and its monitor.
const Timeout kSlice = std::chrono::milliseconds(20);
// A monitor's ring holds about this many bytes of samples.
const std::size_t kRingBytes = std::size_t{4} << 20;

std::size_t RingCapacity(std::size_t nValues)
{
    return std::clamp<std::size_t>(kRingBytes / (8 * (nValues + 2)), 64, 65536);
}

}  // namespace

void TargetSession::Serve(const std::atomic<bool>& bStop)
{
    if (!m_connection.AcceptHandshake(m_key, kHandshakeTimeout).empty()) return;
    while (!bStop.load() && m_connection.IsOpen()) {
        if (m_bMonitoring && !SendSamples()) break;
        if (!m_connection.WaitReadable(kSlice)) continue;
        TargetFrame frame;
        if (!m_connection.Receive(frame, kFrameTimeout).empty() || !Handle(frame)) break;
    }
    EndMonitor();
    m_writer.Release(m_nId);
    m_connection.Close();
}

// False when the connection ends.
bool TargetSession::Handle(const TargetFrame& frame)
{
    if (frame.nType == MessageType::kHello) return Greet(frame.sPayload);
    // A client says hello first, so that it never sends a command of a
    // layout this target reads otherwise.
    if (!m_bGreeted) return false;
    switch (frame.nType) {
    case MessageType::kStatus: {
        if (!frame.sPayload.empty()) return false;
        TargetStatus status;
        m_network.Status(status);
        return m_connection.Send(MessageType::kStatusReply, EncodeStatus(status), kSendTimeout).empty();
    }
    case MessageType::kWrite:
        return WriteCommandOf(frame.sPayload);
    case MessageType::kVerify:
        return VerifyCommandOf(frame.sPayload);
    case MessageType::kErase:
        return frame.sPayload.empty() && ChangeBy(&HeldNetwork::Erase);
    case MessageType::kStart:
        return frame.sPayload.empty() && ChangeBy(&HeldNetwork::Start);
    case MessageType::kStop:
        return frame.sPayload.empty() && ChangeBy(&HeldNetwork::Stop);
    case MessageType::kMonitor:
        return MonitorCommandOf(frame.sPayload);
    default:  // disconnect, or what only a target sends
        return false;
    }
}

// A client of another protocol version is told so, and the connection ends.
bool TargetSession::Greet(const std::string& sPayload)
{
    HelloMessage hello;
    if (m_bGreeted || !DecodeHello(sPayload, hello)) return false;
    if (hello.nProtocol != TargetProtocol::kVersion) {
        Reply("this target speaks protocol version " + std::to_string(TargetProtocol::kVersion) + " (" +
              TargetProtocol::ProgramVersion() + "), the client version " + std::to_string(hello.nProtocol) + " (" +
              hello.sProgram + "): use programs of one version");
        return false;
    }
    m_bGreeted = true;
    HelloMessage ours{TargetProtocol::kVersion, TargetProtocol::ProgramVersion()};
    return m_connection.Send(MessageType::kHelloReply, EncodeHello(ours), kSendTimeout).empty();
}

bool TargetSession::Reply(const std::string& sRefusal)
{
    if (sRefusal.empty()) return m_connection.Send(MessageType::kOk, "", kSendTimeout).empty();
    return m_connection.Send(MessageType::kRefused, EncodeReason(sRefusal), kSendTimeout).empty();
}

bool TargetSession::WriteCommandOf(const std::string& sPayload)
{
    WriteCommand command;
    if (!DecodeWrite(sPayload, command)) return false;
    if (!m_writer.Claim(m_nId)) return Reply("busy");
    return Reply(m_network.Write(command.bundle, command.bStopFirst));
}

bool TargetSession::VerifyCommandOf(const std::string& sPayload)
{
    std::string sHash;
    if (!DecodeVerify(sPayload, sHash)) return false;
    VerifyReply reply;
    reply.sStoredHash = m_network.Hash();
    reply.bEqual = !reply.sStoredHash.empty() && reply.sStoredHash == sHash;
    return m_connection.Send(MessageType::kVerifyReply, EncodeVerifyReply(reply), kSendTimeout).empty();
}

bool TargetSession::ChangeBy(std::string (HeldNetwork::*change)())
{
    if (!m_writer.Claim(m_nId)) return Reply("busy");
    return Reply((m_network.*change)());
}

bool TargetSession::MonitorCommandOf(const std::string& sPayload)
{
    MonitorCommand command;
    if (!DecodeMonitor(sPayload, command)) return false;
    EndMonitor();
    if (command.vProbes.empty()) return Reply("");
    std::string sRefusal = m_network.Subscribe(command.vProbes, command.nEvery, RingCapacity(command.vProbes.size()),
                                               m_nMonitor, m_nMonitorRun);
    m_bMonitoring = sRefusal.empty();
    m_nMonitorValues = command.vProbes.size();
    m_nLostSent = 0;
    return Reply(sRefusal);
}

// Sends what the monitor's ring holds, in batches of the largest size a
// frame allows; false when the connection fails. A monitor whose run ended
// ends quietly: the client sees the run's end in the status.
bool TargetSession::SendSamples()
{
    MonitorBatch batch;
    std::uint64_t nLost = 0;
    if (!m_network.Drain(m_nMonitor, m_nMonitorRun, batch.vSamples, nLost)) {
        m_bMonitoring = false;
        return true;
    }
    if (batch.vSamples.empty() && nLost == m_nLostSent) return true;
    const std::size_t nPerBatch = MonitorBatchCapacity(m_nMonitorValues);
    std::vector<MonitorSample> vAll = std::move(batch.vSamples);
    std::size_t nFrom = 0;
    do {
        MonitorBatch part;
        part.nLost = nLost - m_nLostSent;
        m_nLostSent = nLost;
        std::size_t nTo = std::min(vAll.size(), nFrom + nPerBatch);
        part.vSamples.assign(std::make_move_iterator(vAll.begin() + nFrom), std::make_move_iterator(vAll.begin() + nTo));
        if (!m_connection.Send(MessageType::kMonitorData, EncodeMonitorData(part, m_nMonitorValues), kSendTimeout)
                 .empty())
            return false;
        nFrom = nTo;
    } while (nFrom < vAll.size());
    return true;
}

void TargetSession::EndMonitor()
{
    if (m_bMonitoring) m_network.Unsubscribe(m_nMonitor, m_nMonitorRun);
    m_bMonitoring = false;
}
