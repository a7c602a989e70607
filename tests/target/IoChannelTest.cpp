// The I/O channel: the peer's values reach the root input ports before the
// blocks run, the output ports go back each cycle, and datagrams of the
// wrong size or from a stranger are dropped and counted.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <endian.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "IoChannel.h"
#include "PacedRun.h"
#include "TestHooks.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"

namespace {

// A UDP socket on a loopback port of the system's choosing.
class LoopbackSocket {
public:
    LoopbackSocket() : m_nSocket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t nLength = sizeof address;
        getsockname(m_nSocket, reinterpret_cast<sockaddr*>(&address), &nLength);
        m_nPort = ntohs(address.sin_port);
        timeval wait{10, 0};
        setsockopt(m_nSocket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~LoopbackSocket() { close(m_nSocket); }

    SocketAddress Address() const
    {
        SocketAddress address;
        std::string sWhy;
        EXPECT_TRUE(address.Parse("127.0.0.1:" + std::to_string(m_nPort), sWhy)) << sWhy;
        return address;
    }
    void SendTo(const SocketAddress& to, const std::vector<unsigned char>& vBytes) const
    {
        sendto(m_nSocket, vBytes.data(), vBytes.size(), 0, reinterpret_cast<const sockaddr*>(&to.address), to.nLength);
    }
    // The next datagram, empty after ten seconds without one.
    std::vector<unsigned char> Receive() const
    {
        std::vector<unsigned char> vBytes(1500);
        const ssize_t nBytes = recv(m_nSocket, vBytes.data(), vBytes.size(), 0);
        vBytes.resize(nBytes > 0 ? static_cast<std::size_t>(nBytes) : 0);
        return vBytes;
    }

private:
    int m_nSocket;
    unsigned short m_nPort = 0;
};

std::vector<unsigned char> Datagram(std::uint64_t nCycle, double dTime, const std::vector<double>& vValues)
{
    std::vector<unsigned char> vBytes(16 + 8 * vValues.size());
    const auto put = [&vBytes](std::size_t nAt, std::uint64_t n) {
        n = htole64(n);
        std::memcpy(&vBytes[nAt], &n, 8);
    };
    const auto bits = [](double d) {
        std::uint64_t n;
        std::memcpy(&n, &d, 8);
        return n;
    };
    put(0, nCycle);
    put(8, bits(dTime));
    for (std::size_t i = 0; i < vValues.size(); i++) put(16 + 8 * i, bits(vValues[i]));
    return vBytes;
}

std::uint64_t U64At(const std::vector<unsigned char>& vBytes, std::size_t nAt)
{
    std::uint64_t n;
    std::memcpy(&n, &vBytes[nAt], 8);
    return le64toh(n);
}

double DoubleAt(const std::vector<unsigned char>& vBytes, std::size_t nAt)
{
    const std::uint64_t n = U64At(vBytes, nAt);
    double d;
    std::memcpy(&d, &n, 8);
    return d;
}

// A channel between two loopback sockets: the target's and its peer's.
struct Channel {
    Channel()
    {
        // The target's port: one the system just gave out, free again.
        const SocketAddress listen = LoopbackSocket().Address();
        std::string sWhy;
        bOpen = io.Open(listen, peer.Address(), sWhy);
        EXPECT_TRUE(bOpen) << sWhy;
        target = listen;
    }
    LoopbackSocket peer;
    LoopbackSocket stranger;
    SocketAddress target;
    IoChannel io;
    bool bOpen = false;
};

TEST(IoChannel, KeepsTheLastGoodDatagramOfThePeerAndCountsTheRest)
{
    Channel channel;
    ASSERT_TRUE(channel.bOpen);
    double dA = -1, dB = -2;
    channel.io.Attach({&dA, &dB}, {});
    struct Case {
        const char* pName;
        const LoopbackSocket* pFrom;
        std::vector<unsigned char> vBytes;
    };
    std::vector<unsigned char> vLong = Datagram(3, 0, {7, 8});
    vLong.push_back(0);
    const Case kCases[] = {
        {"first good", &channel.peer, Datagram(1, 0.5, {1, 2})},
        {"last good", &channel.peer, Datagram(2, 0.6, {3, 4})},
        {"one value short", &channel.peer, Datagram(3, 0.7, {5})},
        {"a byte too long", &channel.peer, vLong},
        {"from a stranger", &channel.stranger, Datagram(4, 0.8, {9, 10})},
    };
    for (const Case& c : kCases) c.pFrom->SendTo(channel.target, c.vBytes);
    // Loopback delivers at once, but give the datagrams a moment all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    channel.io.ReceiveInputs();
    EXPECT_EQ(dA, 3);
    EXPECT_EQ(dB, 4);
    EXPECT_EQ(channel.io.Received(), 2u);
    EXPECT_EQ(channel.io.Dropped(), 3u);

    // Nothing new: the inputs keep their values.
    channel.io.ReceiveInputs();
    EXPECT_EQ(dA, 3);
    EXPECT_EQ(dB, 4);
}

// Input port, a doubling block, output port, run paced: the value the peer
// sends comes back doubled, with the cycle and TIME it left in; the same
// compiled to C.
void ExpectTheLoopClosed(bool bNative)
{
    CModelDoc doc;
    doc.AddBlock(BLOCK_INPUT, 0, 40);
    CBlockUnit* pIn = doc.m_pBlockCurr;
    CBlockUnit* pDouble = AddFunctionBlock(doc, 150, "module [y] = Double(u) { y = 2 * u; }");
    doc.AddBlock(BLOCK_OUTPUT, 300, 40);
    CBlockUnit* pOut = doc.m_pBlockCurr;
    Connect(doc, pIn->m_vOutput[0], pDouble->m_vInput[0]);
    Connect(doc, pDouble->m_vOutput[0], pOut->m_vInput[0]);
    doc.m_dStepTime = 0.002;
    ASSERT_EQ(doc.Prepare(), CModelDoc::Failed::kNone);

    Channel channel;
    ASSERT_TRUE(channel.bOpen);
    PacedRunOptions options;
    options.bRealTime = false;
    options.pIo = &channel.io;
    options.bNative = bNative;
    PacedRun run(doc, options);
    std::string sWhy;
    ASSERT_TRUE(run.Prepare(sWhy)) << sWhy;
    ASSERT_TRUE(run.Start(sWhy)) << sWhy;

    channel.peer.SendTo(channel.target, Datagram(0, 0, {21}));
    // The value passes a link into the block and a link out of it: two
    // cycles of delay after the one that took it in.
    std::vector<unsigned char> vBack;
    std::uint64_t nLastCycle = 0;
    for (int i = 0; i < 5000; i++) {
        vBack = channel.peer.Receive();
        ASSERT_EQ(vBack.size(), 24u);
        EXPECT_GE(U64At(vBack, 0), nLastCycle);
        nLastCycle = U64At(vBack, 0);
        if (DoubleAt(vBack, 16) == 42) break;
        EXPECT_EQ(DoubleAt(vBack, 16), 0) << "cycle " << nLastCycle;
    }
    EXPECT_EQ(DoubleAt(vBack, 16), 42);
    EXPECT_EQ(DoubleAt(vBack, 8), static_cast<double>(nLastCycle - 1) * 0.002);
    run.Stop();
    TargetStatus status;
    run.FillStatus(status);
    EXPECT_EQ(status.nIoReceived, 1u);
    EXPECT_EQ(status.nIoDropped, 0u);
    EXPECT_EQ(status.nIoSent, status.nCycle);
}

TEST(IoChannel, ClosesTheLoopThroughTheRootPorts) { ExpectTheLoopClosed(false); }

TEST(IoChannel, ClosesTheLoopThroughTheRootPortsOfACompiledNetwork) { ExpectTheLoopClosed(true); }

}  // namespace
