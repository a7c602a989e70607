#pragma once

#include <memory>
#include <string>

#include "target/FramedConnection.h"
#include "target/SecureChannel.h"

// A FramedConnection with a SecureChannel on it: the handshake over the
// socket, then frames sealed and opened with their MACs. A frame that fails
// to open closes the connection; nothing after it is read.
class SecureConnection {
public:
    using Timeout = FramedConnection::Timeout;

    // Each returns why it failed, said for a person, or "".
    // A client's start: connect and prove the key.
    std::string Connect(const std::string& sAddress, std::uint16_t nPort, const TargetKey& key, Timeout timeout);
    // A target's start, on a connection its FrameListener accepted into
    // Transport(): the handshake, telling a client that fails it why before
    // closing.
    std::string AcceptHandshake(const TargetKey& key, Timeout timeout);

    std::string Send(TargetProtocol::MessageType nType, const std::string& sPayload, Timeout timeout);
    std::string Receive(TargetFrame& frame, Timeout timeout);
    bool WaitReadable(Timeout timeout) { return m_connection.WaitReadable(timeout); }

    FramedConnection& Transport() { return m_connection; }
    bool IsOpen() const { return m_connection.IsOpen() && m_pChannel && m_pChannel->Established(); }
    void Close();

private:
    std::string Exchange(const std::string& sFrame, std::string& sAnswer, Timeout timeout);
    std::string Failed(const std::string& sWhy);

    FramedConnection m_connection;
    std::unique_ptr<SecureChannel> m_pChannel;
};
