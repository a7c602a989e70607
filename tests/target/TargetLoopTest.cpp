// Two corvane-target programs closing a control loop over UDP on loopback:
// the controller's half of the example on one, the plant's on the other,
// each sending its root output port to the other's root input port.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ExampleBundle.h"
#include "TargetProcess.h"
#include "target/TargetClient.h"
#include "target/TargetKey.h"

namespace {

using namespace std::chrono_literals;

// The examples' setpoint after its step at 1 s.
constexpr double kSetpoint = 1.0;
// The plant's cycles watched before it must hold the setpoint (10 ms each),
// and the cycles after that it must hold it for.
constexpr std::uint64_t kSettleCycles = 700;
constexpr std::uint64_t kHoldCycles = 100;
constexpr double kTolerance = 0.02 * kSetpoint;

double Off(const MonitorSample& sample) { return std::fabs(sample.vValues.at(0) - kSetpoint); }

// Loopback UDP ports nothing is bound to, each different: bound together,
// then let go.
std::vector<std::string> FreeUdpAddresses(int nCount)
{
    std::vector<int> vSockets;
    std::vector<std::string> vAddresses;
    for (int i = 0; i < nCount; i++) {
        const int nSocket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof address;
        EXPECT_EQ(bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength), 0);
        vSockets.push_back(nSocket);
        vAddresses.push_back("127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    }
    for (int nSocket : vSockets) close(nSocket);
    return vAddresses;
}

// One target of the loop with a state folder of its own, holding and
// running its example.
class LoopTarget {
public:
    LoopTarget(const TempFolder& temp, const std::string& sName, const std::string& sIoListen,
               const std::string& sIoPeer)
        : m_sName(sName),
          m_sState(temp.Path() + "/" + sName),
          m_target(temp, {"--state", m_sState, "--listen", "127.0.0.1:0", "--no-realtime", "--io-listen", sIoListen,
                          "--io-peer", sIoPeer})
    {
    }

    // Connects, writes the example and starts it; "" when done.
    std::string Run(const char* pExample)
    {
        std::string sWhy = Connect();
        if (sWhy.empty()) sWhy = m_client.Write(BundleOf(Example(pExample)), false);
        return sWhy.empty() ? m_client.Start() : sWhy;
    }
    TargetClient& Client() { return m_client; }
    const std::string& Name() const { return m_sName; }
    std::string Err() const { return m_target.Err(); }

private:
    std::string Connect()
    {
        const std::uint16_t nPort = m_target.Port();
        if (nPort == 0) return "the target never said its port: " + m_target.Err();
        const std::string sWhy = m_key.Load(m_sState + "/key");
        return sWhy.empty() ? m_client.Connect("127.0.0.1", nPort, m_key, 5s) : sWhy;
    }

    std::string m_sName;
    std::string m_sState;
    Target m_target;
    TargetKey m_key;
    TargetClient m_client;
};

TEST(TargetLoop, TwoTargetsCloseTheLoopOverUdpAndThePlantSettlesAtTheSetpoint)
{
    TempFolder temp;
    const std::vector<std::string> vIo = FreeUdpAddresses(2);
    LoopTarget controller(temp, "controller", vIo[0], vIo[1]);
    LoopTarget plant(temp, "plant", vIo[1], vIo[0]);
    ASSERT_EQ(plant.Run("target-plant.crv"), "") << plant.Err();
    ASSERT_EQ(controller.Run("target-controller.crv"), "") << controller.Err();

    ASSERT_EQ(plant.Client().Monitor({"Plant.y"}, 1), "");
    // The held samples' farthest from the setpoint.
    MonitorSample farthest;
    std::uint64_t nHeld = 0;
    while (nHeld < kHoldCycles) {
        MonitorBatch batch;
        ASSERT_EQ(plant.Client().NextSamples(batch, 5s), "");
        ASSERT_FALSE(batch.vSamples.empty()) << "no samples within 5 s";
        for (const MonitorSample& sample : batch.vSamples) {
            if (sample.nCycle < kSettleCycles) continue;
            if (nHeld++ == 0 || Off(sample) > Off(farthest)) farthest = sample;
        }
    }
    EXPECT_LE(Off(farthest), kTolerance) << "y " << farthest.vValues.at(0) << " at the plant's cycle " << farthest.nCycle;

    for (LoopTarget* pTarget : {&controller, &plant}) {
        SCOPED_TRACE(pTarget->Name());
        TargetStatus status;
        ASSERT_EQ(pTarget->Client().Status(status), "");
        EXPECT_EQ(status.nState, TargetStatus::RUNNING) << status.sFailure;
        EXPECT_GT(status.nIoReceived, 0u);
        EXPECT_GT(status.nIoSent, 0u);
        EXPECT_EQ(status.nIoDropped, 0u);
    }
}

}  // namespace
