/*
 * Drives a SecureChannel's handshake over a FramedConnection, then seals and opens every frame
 * with it. Connect and AcceptHandshake alternate channel steps with socket sends and receives. Any
 * failure, including a single frame that fails to open, goes through Failed, which closes the
 * socket and drops the channel, so IsOpen turns false.
 */
#include "target/SecureConnection.h"

using TargetProtocol::MessageType;

namespace {

// The largest handshake frame: a rejection with its reason.
constexpr std::size_t kMaxHandshakeFrame =
    TargetProtocol::kHeaderBytes + 4 + TargetProtocol::kMaxReasonBytes + TargetProtocol::kMacBytes;

}  // namespace

std::string SecureConnection::Failed(const std::string& sWhy)
{
    Close();
    return sWhy;
}

void SecureConnection::Close()
{
    m_connection.Close();
    // Dropping the channel runs its destructor, which wipes the session key, and makes IsOpen
    // false.
    m_pChannel.reset();
}

std::string SecureConnection::Exchange(const std::string& sFrame, std::string& sAnswer, Timeout timeout)
{
    if (std::string sWhy = m_connection.Send(sFrame, timeout); !sWhy.empty()) return sWhy;
    // Handshake answers are capped at kMaxHandshakeFrame, the largest rejection, since the peer
    // has not yet proven the key.
    return m_connection.Receive(sAnswer, timeout, kMaxHandshakeFrame);
}

std::string SecureConnection::Connect(const std::string& sAddress, std::uint16_t nPort, const TargetKey& key,
                                      Timeout timeout)
{
    // Any earlier connection and channel are dropped first.
    Close();
    if (std::string sWhy = m_connection.Connect(sAddress, nPort, timeout); !sWhy.empty()) return sWhy;
    m_pChannel = std::make_unique<SecureChannel>(key, SecureChannel::Role::kClient);
    std::string sChallenge, sNonce, sProof, sAccepted;
    std::string sWhy = m_pChannel->Challenge(sChallenge);
    if (sWhy.empty()) sWhy = Exchange(sChallenge, sNonce, timeout);
    if (sWhy.empty()) sWhy = m_pChannel->AnswerNonce(sNonce, sProof);
    if (sWhy.empty()) sWhy = Exchange(sProof, sAccepted, timeout);
    if (sWhy.empty()) sWhy = m_pChannel->CheckAccepted(sAccepted);
    return sWhy.empty() ? "" : Failed(sWhy);
}

std::string SecureConnection::AcceptHandshake(const TargetKey& key, Timeout timeout)
{
    m_pChannel = std::make_unique<SecureChannel>(key, SecureChannel::Role::kTarget);
    std::string sChallenge, sNonce, sProof, sAccepted;
    std::string sWhy = m_connection.Receive(sChallenge, timeout, kMaxHandshakeFrame);
    if (sWhy.empty()) sWhy = m_pChannel->AnswerChallenge(sChallenge, sNonce);
    if (sWhy.empty()) sWhy = Exchange(sNonce, sProof, timeout);
    if (sWhy.empty()) sWhy = m_pChannel->CheckProof(sProof, sAccepted);
    if (sWhy.empty()) sWhy = m_connection.Send(sAccepted, timeout);
    if (sWhy.empty()) return "";
    // The client learns why before the close; the result of this send is ignored because the
    // handshake has already failed.
    if (m_connection.IsOpen()) m_connection.Send(SecureChannel::Rejection(sWhy), timeout);
    return Failed(sWhy);
}

std::string SecureConnection::Send(MessageType nType, const std::string& sPayload, Timeout timeout)
{
    // IsOpen requires an established channel, so the Seal below has a session key.
    if (!IsOpen()) return "the connection is closed";
    std::string sWhy = m_connection.Send(m_pChannel->Seal(nType, sPayload), timeout);
    return sWhy.empty() ? "" : Failed(sWhy);
}

std::string SecureConnection::Receive(TargetFrame& frame, Timeout timeout)
{
    if (!IsOpen()) return "the connection is closed";
    std::string sFrame;
    std::string sWhy = m_connection.Receive(sFrame, timeout);
    if (sWhy.empty()) sWhy = m_pChannel->Open(sFrame, frame);
    return sWhy.empty() ? "" : Failed(sWhy);
}
