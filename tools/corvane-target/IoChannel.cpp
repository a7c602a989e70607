/*
 * Carries a run's port values over a non-blocking UDP socket that Open binds. Attach sizes three
 * buffers from the port counts, and from then on ReceiveInputs and SendOutputs, which the run's
 * thread calls around each cycle, only fill and read them. Incoming datagrams land in a scratch
 * buffer one byte too big. Only one that passes the peer and size checks is copied to the kept
 * buffer, whose values reach the inputs once no datagram is left waiting. The counters are atomics
 * so other threads can read them while the run's thread bumps them.
 */
#include "IoChannel.h"

#include <endian.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>


namespace {

void PutU64(unsigned char* pAt, std::uint64_t n)
{
    // Little-endian on the wire whatever the host; memcpy allows any offset, such as 8, with no
    // alignment needed.
    n = htole64(n);
    std::memcpy(pAt, &n, sizeof n);
}

void PutDouble(unsigned char* pAt, double d)
{
    std::uint64_t n;
    // The double's bits travel unchanged as a u64.
    std::memcpy(&n, &d, sizeof n);
    PutU64(pAt, n);
}

double GetDouble(const unsigned char* pAt)
{
    std::uint64_t n;
    std::memcpy(&n, pAt, sizeof n);
    n = le64toh(n);
    double d;
    std::memcpy(&d, &n, sizeof d);
    return d;
}

}  // namespace

IoChannel::~IoChannel()
{
    if (m_nSocket >= 0) close(m_nSocket);
}

bool IoChannel::Open(const SocketAddress& listen, const SocketAddress& peer, std::string& sWhy)
{
    if (listen.Family() != peer.Family()) {
        sWhy = "the I/O listen and peer addresses are of different IP versions";
        return false;
    }
    m_nSocket = socket(listen.Family(), SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_nSocket < 0 || bind(m_nSocket, reinterpret_cast<const sockaddr*>(&listen.address), listen.nLength) != 0) {
        sWhy = std::string("cannot listen for I/O: ") + std::strerror(errno);
        return false;
    }
    m_peer = peer;
    return true;
}

void IoChannel::Attach(std::vector<double*> vInputs, std::vector<const double*> vOutputs)
{
    m_vInputs = std::move(vInputs);
    m_vOutputs = std::move(vOutputs);
    // One byte more than a good datagram, so that a longer one shows.
    m_vIn.assign(DatagramBytes(m_vInputs.size()) + 1, 0);
    m_vGood.assign(DatagramBytes(m_vInputs.size()), 0);
    m_vOut.assign(DatagramBytes(m_vOutputs.size()), 0);
}

void IoChannel::ReceiveInputs()
{
    bool bGot = false;
    for (;;) {
        sockaddr_storage from{};
        socklen_t nFrom = sizeof from;
        const ssize_t nBytes = recvfrom(m_nSocket, m_vIn.data(), m_vIn.size(), MSG_DONTWAIT,
                                        reinterpret_cast<sockaddr*>(&from), &nFrom);
        if (nBytes < 0) break;
        // With 2 inputs a good datagram is 32 bytes and m_vIn holds 33, so a 40-byte one reads as
        // 33 and is dropped rather than taken cut short.
        if (!m_peer.SameAs(from, nFrom) || static_cast<std::size_t>(nBytes) != m_vGood.size()) {
            Bump(m_nDropped);
            continue;
        }
        std::memcpy(m_vGood.data(), m_vIn.data(), m_vGood.size());
        Bump(m_nReceived);
        bGot = true;
    }
    if (!bGot) return;
    // Values start after the 16-byte cycle and TIME header; the cycle and TIME that arrive are not
    // used.
    for (std::size_t i = 0; i < m_vInputs.size(); i++) *m_vInputs[i] = GetDouble(&m_vGood[16 + 8 * i]);
}

void IoChannel::SendOutputs(std::uint64_t nCycle, double dTime)
{
    PutU64(&m_vOut[0], nCycle);
    PutDouble(&m_vOut[8], dTime);
    for (std::size_t i = 0; i < m_vOutputs.size(); i++) PutDouble(&m_vOut[16 + 8 * i], *m_vOutputs[i]);
    const ssize_t nSent = sendto(m_nSocket, m_vOut.data(), m_vOut.size(), MSG_DONTWAIT,
                                 reinterpret_cast<const sockaddr*>(&m_peer.address), m_peer.nLength);
    // A full buffer or an unreachable peer loses this datagram only; the next cycle sends anew.
    if (nSent == static_cast<ssize_t>(m_vOut.size())) Bump(m_nSent);
}

void IoChannel::Bump(std::atomic<std::uint64_t>& nCount)
{
    nCount.store(nCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
