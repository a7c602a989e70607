/*
 * Each call starts one asynchronous operation on the socket, whose handler sets a flag and an
 * error. WaitFor then runs the connection's own loop until the operation completes or its timeout
 * cancels it. Connect resolves and then connects, Send writes a whole frame, and Receive reads a
 * header, bounds the length and reads the rest. Every failure that may leave the stream mid-frame
 * goes through Failed, which closes the socket.
 */
#include "target/FramedConnection.h"

#include <algorithm>

#include "target/AsioWait.h"
#include "target/FramedConnectionImpl.h"
#include "target/TargetProtocol.h"

using asio::ip::tcp;

namespace {

// asio's own words for an error, with the ones a person meets said plainly.
std::string Why(const std::error_code& error)
{
    // A read meets eof when the peer closes before all the requested bytes have come.
    if (error == asio::error::eof) return "the peer closed the connection";
    if (error == asio::error::timed_out) return "timed out";
    return error.message();
}

}  // namespace

FramedConnection::FramedConnection() : m_pImpl(std::make_unique<Impl>()) {}

FramedConnection::~FramedConnection() { Close(); }

std::string FramedConnection::Failed(const std::string& sWhy)
{
    // A caller that gets an error from here never keeps a socket whose stream is past a frame's
    // start.
    Close();
    return sWhy;
}

std::string FramedConnection::Connect(const std::string& sAddress, std::uint16_t nPort, Timeout timeout)
{
    // Starts from a closed socket, ending any earlier connection.
    Close();
    const std::string sPrefix = "cannot connect to " + sAddress + ":" + std::to_string(nPort) + ": ";
    tcp::resolver resolver(m_pImpl->io);
    tcp::resolver::results_type endpoints;
    bool bDone = false;
    std::error_code error;
    resolver.async_resolve(sAddress, std::to_string(nPort), [&](const std::error_code& result, auto found) {
        bDone = true;
        error = result;
        endpoints = found;
    });
    // Resolving and connecting each get the full timeout, so Connect may take up to twice it.
    error = WaitFor(m_pImpl->io, timeout, bDone, error, [&] { resolver.cancel(); });
    if (error) return Failed(sPrefix + Why(error));
    // The flag is reused for the second operation, so it must be cleared before that operation
    // starts.
    bDone = false;
    asio::async_connect(m_pImpl->socket, endpoints, [&](const std::error_code& result, const tcp::endpoint&) {
        bDone = true;
        error = result;
    });
    // async_connect tries each resolved endpoint in turn; on timeout the socket is closed to end
    // the attempt.
    error = WaitFor(m_pImpl->io, timeout, bDone, error, [&] { m_pImpl->socket.close(); });
    if (error) return Failed(sPrefix + Why(error));
    m_pImpl->socket.set_option(tcp::no_delay(true), error);
    return "";
}

std::string FramedConnection::Send(const std::string& sFrame, Timeout timeout)
{
    if (!IsOpen()) return "the connection is closed";
    bool bDone = false;
    std::error_code error;
    // Completes only once every byte is written or an error stops it; a timeout can leave part of
    // a frame sent, hence the close in Failed.
    asio::async_write(m_pImpl->socket, asio::buffer(sFrame), [&](const std::error_code& result, std::size_t) {
        bDone = true;
        error = result;
    });
    error = WaitFor(m_pImpl->io, timeout, bDone, error, [&] { m_pImpl->socket.cancel(); });
    return error ? Failed("cannot send: " + Why(error)) : "";
}

std::string FramedConnection::ReadExactly(char* pBytes, std::size_t nCount, Timeout timeout)
{
    bool bDone = false;
    std::error_code error;
    // Completes only when all nCount bytes have arrived; the peer closing earlier gives eof.
    asio::async_read(m_pImpl->socket, asio::buffer(pBytes, nCount), [&](const std::error_code& result, std::size_t) {
        bDone = true;
        error = result;
    });
    error = WaitFor(m_pImpl->io, timeout, bDone, error, [&] { m_pImpl->socket.cancel(); });
    return error ? Failed("cannot receive: " + Why(error)) : "";
}

std::string FramedConnection::Receive(std::string& sFrame, Timeout timeout, std::size_t nMaxFrameBytes)
{
    if (!IsOpen()) return "the connection is closed";
    // One deadline for the whole frame, so a peer trickling bytes gains nothing.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char aHeader[TargetProtocol::kHeaderBytes];
    if (std::string sWhy = ReadExactly(aHeader, sizeof aHeader, timeout); !sWhy.empty()) return sWhy;
    // FrameBytes gives the whole frame's length, header included, from the header alone; 0 for a
    // type it does not know.
    const std::size_t nFrameBytes = TargetProtocol::FrameBytes(aHeader);
    if (nFrameBytes == 0 || nFrameBytes > nMaxFrameBytes) return Failed("the peer sent a frame of an unknown type or over its size bound");
    // The returned frame starts with its header.
    sFrame.assign(aHeader, sizeof aHeader);
    sFrame.resize(nFrameBytes);
    // The rest gets what the deadline leaves: with 1000 ms and a header that took 300 ms, 700 ms
    // remain; the value is clamped at zero once the deadline has passed.
    const auto left = std::chrono::duration_cast<Timeout>(deadline - std::chrono::steady_clock::now());
    return ReadExactly(sFrame.data() + sizeof aHeader, nFrameBytes - sizeof aHeader, std::max(left, Timeout(0)));
}

bool FramedConnection::WaitReadable(Timeout timeout)
{
    // A closed connection counts as readable, so the caller's next Receive reports it as closed.
    if (!IsOpen()) return true;
    bool bDone = false;
    std::error_code error;
    m_pImpl->socket.async_wait(tcp::socket::wait_read, [&](const std::error_code& result) {
        bDone = true;
        error = result;
    });
    // A timeout cancels only the wait; unlike Send and Receive, it does not close the socket.
    return !WaitFor(m_pImpl->io, timeout, bDone, error, [&] { m_pImpl->socket.cancel(); });
}

bool FramedConnection::IsOpen() const { return m_pImpl->socket.is_open(); }

void FramedConnection::Close()
{
    std::error_code ignored;
    // Errors are ignored, so closing twice, as the destructor does after Failed, is harmless.
    m_pImpl->socket.shutdown(tcp::socket::shutdown_both, ignored);
    m_pImpl->socket.close(ignored);
}

std::string FramedConnection::PeerName() const
{
    std::error_code error;
    const tcp::endpoint peer = m_pImpl->socket.remote_endpoint(error);
    // remote_endpoint fails on a socket that is not connected.
    if (error) return "";
    return peer.address().to_string() + ":" + std::to_string(peer.port());
}
