#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// One TCP connection that carries whole frames of the target protocol, used
// the same way by a client and by a target. It is blocking: every call
// returns once done, failed, or past its timeout, so a target may serve each
// connection from a thread of its own. One thread uses a connection at a
// time: a target that streams samples to a client waits for its next
// command with WaitReadable, a short while between batches.
//
// Receive reads a frame's header first and refuses a length over its type's
// bound before allocating for it. A failed or timed-out Send or Receive
// closes the connection, since the stream no longer stands at a frame's
// start; WaitReadable is the way to wait for a peer without that.
class FramedConnection {
public:
    using Timeout = std::chrono::milliseconds;

    FramedConnection();
    ~FramedConnection();
    FramedConnection(const FramedConnection&) = delete;
    FramedConnection& operator=(const FramedConnection&) = delete;

    // Each returns why it failed, said for a person, or "".
    // "cannot connect to 127.0.0.1:7350: Connection refused".
    std::string Connect(const std::string& sAddress, std::uint16_t nPort, Timeout timeout);
    std::string Send(const std::string& sFrame, Timeout timeout);
    // A frame over nMaxFrameBytes is refused like one over its type's bound:
    // before authentication a peer may only make a target hold a small one.
    std::string Receive(std::string& sFrame, Timeout timeout, std::size_t nMaxFrameBytes = SIZE_MAX);
    // True once a byte (or the peer's close) waits to be received; false
    // after the timeout, the connection still open.
    bool WaitReadable(Timeout timeout);

    bool IsOpen() const;
    void Close();
    // The peer's address and port, "127.0.0.1:50312"; empty when closed.
    std::string PeerName() const;

private:
    friend class FrameListener;
    struct Impl;

    std::string Failed(const std::string& sWhy);
    std::string ReadExactly(char* pBytes, std::size_t nCount, Timeout timeout);

    std::unique_ptr<Impl> m_pImpl;
};
