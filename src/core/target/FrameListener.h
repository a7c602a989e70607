#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "target/FramedConnection.h"

// A listening TCP socket whose accepted connections are FramedConnections,
// each with an event loop of its own so that it may go to a thread of its own.
class FrameListener {
public:
    FrameListener();
    ~FrameListener();
    FrameListener(const FrameListener&) = delete;
    FrameListener& operator=(const FrameListener&) = delete;

    // Port 0 takes a free one. Returns why it failed, or "".
    std::string Listen(const std::string& sAddress, std::uint16_t nPort);
    std::uint16_t Port() const;
    // Waits up to timeout for a client; "" with connection open, otherwise
    // why not ("timed out" when none came).
    std::string Accept(FramedConnection& connection, FramedConnection::Timeout timeout);
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
