/*
 * Runs the commands of one target over a SecureConnection, each as one request and one reply
 * matched by message type. Command sends, then ReceiveReply reads until a frame that is not
 * monitor data, parking monitor batches in m_qPending through KeepBatch. NextSamples hands those
 * batches out before it reads the socket. A refusal comes back as text with the connection kept,
 * while any unexpected or undecodable reply goes through Broken and closes it.
 */
#include "target/TargetClient.h"

using TargetProtocol::MessageType;

namespace {

const char kUnexpected[] = "the target answered with a message that does not fit the command";

}  // namespace

std::string TargetClient::Broken(const std::string& sWhy)
{
    m_connection.Close();
    return sWhy;
}

std::string TargetClient::Connect(const std::string& sAddress, std::uint16_t nPort, const TargetKey& key,
                                  Timeout timeout)
{
    // Batches and loss counts from an earlier connection must not carry into this one.
    m_qPending.clear();
    m_nLostPending = 0;
    if (std::string sWhy = m_connection.Connect(sAddress, nPort, key, timeout); !sWhy.empty()) return sWhy;
    return Hello();
}

std::string TargetClient::Hello()
{
    std::string sReply;
    const HelloMessage own{TargetProtocol::kVersion, TargetProtocol::ProgramVersion()};
    if (std::string sWhy = Command(MessageType::kHello, EncodeHello(own), MessageType::kHelloReply, sReply);
        !sWhy.empty())
        return sWhy;
    HelloMessage target;
    if (!DecodeHello(sReply, target)) return Broken(kUnexpected);
    // Stored before the version check, so TargetProgram still names the target's program after a
    // mismatch.
    m_sTargetProgram = target.sProgram;
    if (target.nProtocol != own.nProtocol)
        return Broken("the target speaks protocol version " + std::to_string(target.nProtocol) + " (" +
                      target.sProgram + "), this client version " + std::to_string(own.nProtocol) +
                      ": use programs of one version");
    return "";
}

// Monitor batches may come before the answer; they wait for NextSamples.
std::string TargetClient::ReceiveReply(TargetFrame& frame)
{
    for (;;) {
        if (std::string sWhy = m_connection.Receive(frame, m_replyTimeout); !sWhy.empty()) return sWhy;
        if (frame.nType != MessageType::kMonitorData) return "";
        if (std::string sWhy = KeepBatch(frame.sPayload); !sWhy.empty()) return sWhy;
    }
}

std::string TargetClient::KeepBatch(const std::string& sPayload)
{
    MonitorBatch batch;
    if (!DecodeMonitorData(sPayload, batch)) return Broken(kUnexpected);
    if (m_qPending.size() == kMaxPendingBatches) {
        // When the queue is full, the oldest batch is dropped and counted whole, as its own lost
        // count plus its samples; for example, nLost 2 with 10 samples adds 12.
        m_nLostPending += m_qPending.front().nLost + m_qPending.front().vSamples.size();
        m_qPending.pop_front();
    }
    m_qPending.push_back(std::move(batch));
    return "";
}

std::string TargetClient::Command(MessageType nType, const std::string& sPayload, MessageType nReplyType,
                                  std::string& sReply)
{
    if (std::string sWhy = m_connection.Send(nType, sPayload, m_replyTimeout); !sWhy.empty()) return sWhy;
    TargetFrame frame;
    if (std::string sWhy = ReceiveReply(frame); !sWhy.empty()) return sWhy;
    // A refusal is a valid answer, so the connection stays open; only a reason that fails to
    // decode breaks it.
    if (frame.nType == MessageType::kRefused) {
        std::string sReason;
        if (!DecodeReason(frame.sPayload, sReason)) return Broken(kUnexpected);
        return "target refused: " + sReason;
    }
    // Any other type means the two sides disagree on the exchange, so the connection is closed.
    if (frame.nType != nReplyType) return Broken(kUnexpected);
    sReply = std::move(frame.sPayload);
    return "";
}

std::string TargetClient::SimpleCommand(MessageType nType)
{
    std::string sReply;
    return Command(nType, "", MessageType::kOk, sReply);
}

std::string TargetClient::Status(TargetStatus& status)
{
    std::string sReply;
    if (std::string sWhy = Command(MessageType::kStatus, "", MessageType::kStatusReply, sReply); !sWhy.empty())
        return sWhy;
    return DecodeStatus(sReply, status) ? "" : Broken(kUnexpected);
}

std::string TargetClient::Write(const NetworkBundle& bundle, bool bStopFirst)
{
    // Checked locally first, so a bad bundle is never sent.
    if (std::string sWhy = BundleProblem(bundle); !sWhy.empty()) return "cannot write: " + sWhy;
    std::string sReply;
    return Command(MessageType::kWrite, EncodeWrite({bundle, bStopFirst}), MessageType::kOk, sReply);
}

std::string TargetClient::Verify(const std::string& sHash, bool& bEqual, std::string& sStoredHash)
{
    std::string sReply;
    if (std::string sWhy = Command(MessageType::kVerify, EncodeVerify(sHash), MessageType::kVerifyReply, sReply);
        !sWhy.empty())
        return sWhy;
    VerifyReply reply;
    if (!DecodeVerifyReply(sReply, reply)) return Broken(kUnexpected);
    bEqual = reply.bEqual;
    sStoredHash = reply.sStoredHash;
    return "";
}

std::string TargetClient::Erase() { return SimpleCommand(MessageType::kErase); }

std::string TargetClient::Start() { return SimpleCommand(MessageType::kStart); }

std::string TargetClient::Stop() { return SimpleCommand(MessageType::kStop); }

std::string TargetClient::Monitor(const std::vector<std::string>& vProbes, std::uint32_t nEvery)
{
    const MonitorCommand command{vProbes, nEvery};
    if (std::string sWhy = MonitorProblem(command); !sWhy.empty()) return "cannot monitor: " + sWhy;
    std::string sReply;
    return Command(MessageType::kMonitor, EncodeMonitor(command), MessageType::kOk, sReply);
}

std::string TargetClient::NextSamples(MonitorBatch& batch, Timeout timeout)
{
    batch = MonitorBatch{};
    // Batches kept while commands ran go out first, oldest first, before the socket is read.
    if (m_qPending.empty()) {
        if (!m_connection.IsOpen()) return "the connection is closed";
        // Nothing readable within timeout is no failure: the batch stays empty and the connection
        // open.
        if (!m_connection.WaitReadable(timeout)) return "";
        TargetFrame frame;
        // Once the socket is readable, the frame itself is read under the reply timeout.
        if (std::string sWhy = m_connection.Receive(frame, m_replyTimeout); !sWhy.empty()) return sWhy;
        // No command is waiting here, so only monitor data fits.
        if (frame.nType != MessageType::kMonitorData) return Broken(kUnexpected);
        if (std::string sWhy = KeepBatch(frame.sPayload); !sWhy.empty()) return sWhy;
    }
    batch = std::move(m_qPending.front());
    m_qPending.pop_front();
    // Losses from dropped batches are reported with the next batch handed out, then reset.
    batch.nLost += m_nLostPending;
    m_nLostPending = 0;
    return "";
}

void TargetClient::Disconnect()
{
    // A best-effort goodbye: its result is ignored, and the socket closes regardless.
    if (m_connection.IsOpen()) m_connection.Send(MessageType::kDisconnect, "", m_replyTimeout);
    m_connection.Close();
}
