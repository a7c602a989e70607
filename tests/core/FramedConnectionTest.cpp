// Whole frames over a loopback socket from a peer that misbehaves: garbage,
// an oversized length, a frame cut short, or silence each end the receive
// with their own reason, and none waits for bytes a bound already refused.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "target/FrameListener.h"
#include "target/FramedConnection.h"
#include "target/SecureConnection.h"

namespace {

using namespace std::chrono_literals;

// A plain socket connected to port on loopback: the misbehaving peer.
class RawPeer {
public:
    explicit RawPeer(std::uint16_t nPort)
    {
        m_nFd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(nPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(0, connect(m_nFd, reinterpret_cast<sockaddr*>(&address), sizeof address));
    }
    ~RawPeer() { Close(); }
    // Send expects the whole string to go out in one write; the "closed at once" and "silence"
    // cases send nothing, and a write of 0 bytes returns 0, which matches the size 0.
    void Send(const std::string& sBytes) { EXPECT_EQ(ssize_t(sBytes.size()), write(m_nFd, sBytes.data(), sBytes.size())); }
    void Close()
    {
        // Setting the descriptor to -1 makes Close safe to repeat, so the destructor after an
        // explicit Close in a case does not close the descriptor a second time.
        if (m_nFd >= 0) close(m_nFd);
        m_nFd = -1;
    }

private:
    int m_nFd = -1;
};

// The length goes out low byte first and the type byte follows it, so Header(33, 0x01) gives the
// five bytes 21 00 00 00 01.
std::string Header(std::uint32_t nLength, std::uint8_t nType)
{
    std::string sHeader;
    for (int i = 0; i < 4; ++i) sHeader.push_back(static_cast<char>(nLength >> (8 * i)));
    sHeader.push_back(static_cast<char>(nType));
    return sHeader;
}

class FramedConnectionTest : public testing::Test {
protected:
    // Port 0 lets the system pick a free port, which the tests then read back through Port().
    void SetUp() override { ASSERT_EQ("", m_listener.Listen("127.0.0.1", 0)); }

    FrameListener m_listener;
    FramedConnection m_connection;
};

TEST_F(FramedConnectionTest, AMisbehavingPeerEndsTheReceiveWithItsReason)
{
    struct Case {
        const char* pName;
        std::string sSent;
        bool bPeerCloses;
        std::string sWhy;
    };
    // Garbage, an oversized length and a wrongly sized handshake frame all get this same message,
    // so these cases cannot tell those three refusals apart.
    const std::string kUnbounded = "the peer sent a frame of an unknown type or over its size bound";
    // Type 0x01 with length 32 passes the bound, since the cut-short case gets as far as the end
    // of stream after 10 of those bytes. Length 33 is refused even though 65 bytes follow it.
    const Case kCases[] = {
        {"garbage", "GET / HTTP/1.1\r\n\r\n", false, kUnbounded},
        {"length over the write bound", Header(0x7fffffff, 0x12), false, kUnbounded},
        {"handshake frame of the wrong size", Header(33, 0x01) + std::string(65, 'x'), false, kUnbounded},
        {"frame cut short", Header(32, 0x01) + std::string(10, 'x'), true,
         "cannot receive: the peer closed the connection"},
        {"closed at once", "", true, "cannot receive: the peer closed the connection"},
        {"silence", "", false, "cannot receive: timed out"},
        {"header, then silence", Header(0, 0x11), false, "cannot receive: timed out"},
    };
    // Each case connects a fresh peer and accepts into the same m_connection, which the previous
    // case left closed.
    for (const Case& item : kCases) {
        RawPeer peer(m_listener.Port());
        ASSERT_EQ("", m_listener.Accept(m_connection, 5s)) << item.pName;
        peer.Send(item.sSent);
        // Closing right after the send makes the receive meet end of stream instead of waiting.
        if (item.bPeerCloses) peer.Close();
        std::string sFrame;
        // Bounded refusals answer at once; a wait of the whole timeout would
        // show the refused length being read.
        EXPECT_EQ(item.sWhy, m_connection.Receive(sFrame, item.sWhy.find("timed out") == std::string::npos ? 60s : 200ms))
            << item.pName;
        // Every failure, whether a refusal, end of stream or a timeout, closes the connection.
        EXPECT_FALSE(m_connection.IsOpen()) << item.pName;
    }
}

TEST_F(FramedConnectionTest, BeforeTheHandshakeOnlyAHandshakeSizedFrameIsRead)
{
    // A write frame well within its own bound, from a peer that proved nothing.
    RawPeer peer(m_listener.Port());
    SecureConnection target;
    ASSERT_EQ("", m_listener.Accept(target.Transport(), 5s));
    // 1 << 20 is a length the write type may carry, as the test name says, yet before the
    // handshake only a handshake-sized frame is accepted.
    peer.Send(Header(1 << 20, 0x12));
    EXPECT_EQ("the peer sent a frame of an unknown type or over its size bound", target.AcceptHandshake(TargetKey(), 60s));
    EXPECT_FALSE(target.Transport().IsOpen());
}

TEST_F(FramedConnectionTest, WholeFramesPassBothWays)
{
    FramedConnection client;
    ASSERT_EQ("", client.Connect("127.0.0.1", m_listener.Port(), 5s));
    ASSERT_EQ("", m_listener.Accept(m_connection, 5s));
    const std::string sStatus = Header(0, 0x11) + std::string(32, 'm');
    // The explicit length 8 keeps the embedded NUL bytes, which the const char* constructor would
    // otherwise stop at.
    const std::string sRefused = Header(8, 0x21) + std::string("\4\0\0\0busy", 8) + std::string(32, 'm');
    ASSERT_EQ("", client.Send(sStatus, 5s));
    ASSERT_EQ("", client.Send(sRefused, 5s));
    std::string sFrame;
    // The two sends come back as two frames in order, each whole, header included.
    ASSERT_EQ("", m_connection.Receive(sFrame, 5s));
    EXPECT_EQ(sStatus, sFrame);
    ASSERT_EQ("", m_connection.Receive(sFrame, 5s));
    EXPECT_EQ(sRefused, sFrame);
    // Only the first 9 characters are compared, so whatever PeerName appends after the address
    // does not matter.
    EXPECT_EQ("127.0.0.1", client.PeerName().substr(0, 9));
}

TEST_F(FramedConnectionTest, WaitingForAQuietPeerKeepsTheConnection)
{
    RawPeer peer(m_listener.Port());
    ASSERT_EQ("", m_listener.Accept(m_connection, 5s));
    // A timed-out wait only reports that nothing arrived; it does not close the connection, unlike
    // a timed-out Receive.
    EXPECT_FALSE(m_connection.WaitReadable(50ms));
    EXPECT_TRUE(m_connection.IsOpen());
    peer.Send(Header(0, 0x11) + std::string(32, 'm'));
    EXPECT_TRUE(m_connection.WaitReadable(5s));
    std::string sFrame;
    EXPECT_EQ("", m_connection.Receive(sFrame, 5s));
}

TEST_F(FramedConnectionTest, ConnectingWhereNobodyListensSaysWhy)
{
    const std::uint16_t nPort = m_listener.Port();
    m_listener.Close();
    FramedConnection client;
    EXPECT_EQ("cannot connect to 127.0.0.1:" + std::to_string(nPort) + ": Connection refused",
              client.Connect("127.0.0.1", nPort, 5s));
    EXPECT_FALSE(client.IsOpen());
    // Once closed, the listener refuses Accept at once with this message rather than waiting out
    // the 10ms.
    EXPECT_EQ("not listening", m_listener.Accept(m_connection, 10ms));
}

TEST_F(FramedConnectionTest, AcceptWithoutAClientTimesOutAndListensOn)
{
    // After an Accept times out the listener keeps listening, so a client that connects later is
    // still accepted.
    EXPECT_EQ("timed out", m_listener.Accept(m_connection, 20ms));
    FramedConnection client;
    ASSERT_EQ("", client.Connect("127.0.0.1", m_listener.Port(), 5s));
    EXPECT_EQ("", m_listener.Accept(m_connection, 5s));
}

}  // namespace
