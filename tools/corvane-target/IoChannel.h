#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SocketAddress.h"

// The root document's input and output port blocks as a target's I/O over
// UDP. Each datagram, both ways, is little-endian: the cycle number (u64),
// TIME (f64), then one f64 per port in the order of the root's port blocks
// in the model file: input ports in what arrives, output ports in what
// leaves. Only datagrams from the peer and of exactly that size count;
// others are dropped and counted. Unauthenticated: for a trusted link.
class IoChannel {
public:
    IoChannel() = default;
    ~IoChannel();
    IoChannel(const IoChannel&) = delete;
    IoChannel& operator=(const IoChannel&) = delete;

    // Binds the socket to listen and sends to, and hears only from, peer;
    // false with the reason in sWhy.
    bool Open(const SocketAddress& listen, const SocketAddress& peer, std::string& sWhy);

    // Where the values go and come from: each input port block's outer
    // value, which the block passes on when it runs, and what each output
    // port block took in, read after the cycle.
    void Attach(std::vector<double*> vInputs, std::vector<const double*> vOutputs);

    // Before a cycle's blocks run: reads every waiting datagram and puts the
    // last good one's values into the inputs; without one they keep theirs.
    void ReceiveInputs();
    // After the cycle: the outputs to the peer.
    void SendOutputs(std::uint64_t nCycle, double dTime);

    std::uint64_t Received() const { return m_nReceived.load(std::memory_order_relaxed); }
    std::uint64_t Sent() const { return m_nSent.load(std::memory_order_relaxed); }
    std::uint64_t Dropped() const { return m_nDropped.load(std::memory_order_relaxed); }

    static std::size_t DatagramBytes(std::size_t nValues) { return 16 + 8 * nValues; }

private:
    // Only the run's thread counts; others read.
    static void Bump(std::atomic<std::uint64_t>& nCount);

    int m_nSocket = -1;
    SocketAddress m_peer;
    std::vector<double*> m_vInputs;
    std::vector<const double*> m_vOutputs;
    std::vector<unsigned char> m_vIn, m_vGood, m_vOut;
    std::atomic<std::uint64_t> m_nReceived{0}, m_nSent{0}, m_nDropped{0};
};
