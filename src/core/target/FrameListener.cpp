/*
 * Wraps an Asio acceptor whose event loop only waits for accepts. Each accepted socket belongs to
 * the connection's own loop, so the connection may be served from another thread. Listen must
 * succeed before Accept can work, and every wait runs through WaitFor, so no call blocks past its
 * timeout.
 */
#include "target/FrameListener.h"

#include "target/AsioWait.h"
#include "target/FramedConnectionImpl.h"

using asio::ip::tcp;

struct FrameListener::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
};

FrameListener::FrameListener() : m_pImpl(std::make_unique<Impl>()) {}

FrameListener::~FrameListener() { Close(); }

std::string FrameListener::Listen(const std::string& sAddress, std::uint16_t nPort)
{
    const std::string sPrefix = "cannot listen on " + sAddress + ":" + std::to_string(nPort) + ": ";
    std::error_code error;
    const asio::ip::address address = asio::ip::make_address(sAddress, error);
    // make_address takes only numeric forms, so a host name fails here instead of being resolved.
    if (error) return sPrefix + "not a numeric address";
    const tcp::endpoint endpoint(address, nPort);
    tcp::acceptor& acceptor = m_pImpl->acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        // Closing after any failed step leaves the acceptor closed, so a later Listen starts over.
        Close();
        return sPrefix + error.message();
    }
    return "";
}

std::uint16_t FrameListener::Port() const
{
    std::error_code error;
    const tcp::endpoint local = m_pImpl->acceptor.local_endpoint(error);
    // 0 when nothing is bound.
    return error ? 0 : local.port();
}

std::string FrameListener::Accept(FramedConnection& connection, FramedConnection::Timeout timeout)
{
    if (!m_pImpl->acceptor.is_open()) return "not listening";
    // Asio refuses to accept into an open socket, so any earlier connection is ended first.
    connection.Close();
    bool bDone = false;
    std::error_code error;
    m_pImpl->acceptor.async_accept(connection.m_pImpl->socket, [&](const std::error_code& result) {
        bDone = true;
        error = result;
    });
    error = WaitFor(m_pImpl->io, timeout, bDone, error, [&] { m_pImpl->acceptor.cancel(); });
    if (error == asio::error::timed_out) return "timed out";
    if (error) return "cannot accept a connection: " + error.message();
    std::error_code ignored;
    // Turns off Nagle's delay so small frames go out at once; a failure here does not refuse the
    // connection.
    connection.m_pImpl->socket.set_option(tcp::no_delay(true), ignored);
    return "";
}

void FrameListener::Close()
{
    std::error_code ignored;
    m_pImpl->acceptor.close(ignored);
}
