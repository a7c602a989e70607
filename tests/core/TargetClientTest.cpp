// The client against a small target in the test that answers each command
// from a script: the handshake over real sockets, replies and refusals
// said for a person, monitor batches that come before an answer, and the
// ways a connection is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "target/FrameListener.h"
#include "target/TargetClient.h"

namespace {

using namespace std::chrono_literals;
using TargetProtocol::MessageType;

// Accepts one client and answers each frame with answer(connection, frame)
// until the client disconnects; keeps what went wrong on its side.
class ScriptedTarget {
public:
    using Answer = std::function<void(SecureConnection&, const TargetFrame&)>;

    // Port 0 lets the system pick a free port, which Port() reads back. The serving thread starts
    // only after Listen, so Accept always has a bound socket.
    ScriptedTarget(const TargetKey& key, Answer answer) : m_key(key), m_answer(std::move(answer))
    {
        EXPECT_EQ("", m_listener.Listen("127.0.0.1", 0));
        m_thread = std::thread([this] { Serve(); });
    }
    // A std::thread still joinable at destruction calls std::terminate. Joining here also keeps
    // Serve from outliving the listener and answer it uses.
    ~ScriptedTarget()
    {
        if (m_thread.joinable()) m_thread.join();
    }

    std::uint16_t Port() const { return m_listener.Port(); }
    // Read after the client is done: the thread has ended by then.
    const std::string& Ending()
    {
        // The join waits for Serve to return, so m_sEnding is read only after the thread's last
        // write to it.
        if (m_thread.joinable()) m_thread.join();
        return m_sEnding;
    }

private:
    void Serve()
    {
        SecureConnection connection;
        // Each step runs only while the previous one returned an empty string. m_sEnding therefore
        // holds the first failure from accept, handshake or receive, or "disconnected".
        m_sEnding = m_listener.Accept(connection.Transport(), 10s);
        if (m_sEnding.empty()) m_sEnding = connection.AcceptHandshake(m_key, 10s);
        TargetFrame frame;
        // The assignment inside the condition stores a receive error and ends the loop. A
        // kDisconnect frame ends it without being passed to the answer.
        while (m_sEnding.empty() && (m_sEnding = connection.Receive(frame, 10s)).empty()) {
            if (frame.nType == MessageType::kDisconnect) {
                m_sEnding = "disconnected";
                break;
            }
            m_answer(connection, frame);
        }
    }

    TargetKey m_key;
    Answer m_answer;
    FrameListener m_listener;
    std::string m_sEnding;
    std::thread m_thread;
};

void Reply(SecureConnection& connection, MessageType nType, const std::string& sPayload = "")
{
    // This runs on the serving thread; a failed send is recorded as a test failure, but the script
    // goes on.
    EXPECT_EQ("", connection.Send(nType, sPayload, 5s));
}

MonitorBatch Batch(std::uint64_t nFirstCycle, std::uint64_t nLost)
{
    MonitorBatch batch;
    batch.nLost = nLost;
    batch.vSamples = {{nFirstCycle, nFirstCycle * 0.001, {1.0 * nFirstCycle}}};
    return batch;
}

// A target that answers like a real one would, holding a network "ab12".
void Answer(SecureConnection& connection, const TargetFrame& frame)
{
    // Status reports running at cycle 99, Start is refused as busy, and Verify compares the sent
    // hash with "ab12". Write is refused with the decoded model name, and anything else is refused
    // as not in the script.
    switch (frame.nType) {
    case MessageType::kHello:
        return Reply(connection, MessageType::kHelloReply, EncodeHello({TargetProtocol::kVersion, "corvane test"}));
    case MessageType::kStatus: {
        TargetStatus status;
        status.nState = TargetStatus::RUNNING;
        status.nCycle = 99;
        status.sHash = "ab12";
        return Reply(connection, MessageType::kStatusReply, EncodeStatus(status));
    }
    case MessageType::kStart: return Reply(connection, MessageType::kRefused, EncodeReason("busy"));
    case MessageType::kVerify: {
        std::string sHash;
        EXPECT_TRUE(DecodeVerify(frame.sPayload, sHash));
        // The reply carries the stored hash as well as the verdict, so the client can report
        // "ab12" even when the hashes differ.
        return Reply(connection, MessageType::kVerifyReply, EncodeVerifyReply({sHash == "ab12", "ab12"}));
    }
    case MessageType::kWrite: {
        WriteCommand command;
        EXPECT_TRUE(DecodeWrite(frame.sPayload, command));
        // Echoing sModel shows the write payload survived encoding: Write({"model", {}}) comes
        // back as "running: model".
        return Reply(connection, MessageType::kRefused, EncodeReason("running: " + command.bundle.sModel));
    }
    case MessageType::kMonitor:
        // Samples may overtake the answer.
        Reply(connection, MessageType::kMonitorData, EncodeMonitorData(Batch(10, 0), 1));
        Reply(connection, MessageType::kOk);
        // One batch arrives before kOk and one after, so the client must keep samples that
        // overtake the answer it is waiting for.
        return Reply(connection, MessageType::kMonitorData, EncodeMonitorData(Batch(20, 3), 1));
    default: return Reply(connection, MessageType::kRefused, EncodeReason("not in this script"));
    }
}

class TargetClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel test processes apart, and remove_all clears a folder left
        // by an earlier run.
        m_sFolder = testing::TempDir() + "corvane-client-" + std::to_string(getpid());
        std::filesystem::remove_all(m_sFolder);
        std::filesystem::create_directories(m_sFolder);
        ASSERT_EQ("", m_key.Create(m_sFolder + "/key"));
        ASSERT_EQ("", m_otherKey.Create(m_sFolder + "/other"));
    }
    void TearDown() override { std::filesystem::remove_all(m_sFolder); }

    std::string m_sFolder;
    TargetKey m_key, m_otherKey;
    TargetClient m_client;
};

TEST_F(TargetClientTest, CommandsGetTheirAnswersAndRefusalsTheirReasons)
{
    ScriptedTarget target(m_key, Answer);
    // Both sides hold m_key, so the handshake succeeds.
    ASSERT_EQ("", m_client.Connect("127.0.0.1", target.Port(), m_key, 5s));
    EXPECT_EQ("corvane test", m_client.TargetProgram());
    EXPECT_TRUE(m_client.IsConnected());

    TargetStatus status;
    ASSERT_EQ("", m_client.Status(status));
    EXPECT_EQ(TargetStatus::RUNNING, status.nState);
    EXPECT_EQ(99u, status.nCycle);

    EXPECT_EQ("target refused: busy", m_client.Start());
    EXPECT_EQ("target refused: running: model", m_client.Write({"model", {}}, false))
        << "a refusal leaves the connection usable";

    bool bEqual = false;
    std::string sStored;
    ASSERT_EQ("", m_client.Verify("ab12", bEqual, sStored));
    EXPECT_TRUE(bEqual);
    ASSERT_EQ("", m_client.Verify("ffff", bEqual, sStored));
    EXPECT_FALSE(bEqual);
    EXPECT_EQ("ab12", sStored);

    m_client.Disconnect();
    EXPECT_FALSE(m_client.IsConnected());
    // Ending joins the serving thread. "disconnected" shows Disconnect sent a kDisconnect frame
    // rather than only closing the socket.
    EXPECT_EQ("disconnected", target.Ending());
}

TEST_F(TargetClientTest, MonitorBatchesComeInOrderEvenBeforeTheAnswer)
{
    ScriptedTarget target(m_key, Answer);
    ASSERT_EQ("", m_client.Connect("127.0.0.1", target.Port(), m_key, 5s));
    ASSERT_EQ("", m_client.Monitor({"Plant.y"}, 1));
    MonitorBatch batch;
    ASSERT_EQ("", m_client.NextSamples(batch, 5s));
    ASSERT_EQ(1u, batch.vSamples.size());
    EXPECT_EQ(10u, batch.vSamples[0].nCycle);
    ASSERT_EQ("", m_client.NextSamples(batch, 5s));
    ASSERT_EQ(1u, batch.vSamples.size());
    EXPECT_EQ(20u, batch.vSamples[0].nCycle);
    EXPECT_EQ(3u, batch.nLost);
    // With nothing more sent, the short wait ends with no error and an empty batch, so NextSamples
    // clears the batch it was given.
    ASSERT_EQ("", m_client.NextSamples(batch, 50ms)) << "no samples is no failure";
    EXPECT_TRUE(batch.vSamples.empty());
    // The script would answer kMonitor with kOk, so this refusal of interval 0 comes from the
    // client itself.
    EXPECT_EQ("cannot monitor: a monitor samples every 1st cycle at the most", m_client.Monitor({"Plant.y"}, 0));
    m_client.Disconnect();
    EXPECT_EQ("disconnected", target.Ending());
}

TEST_F(TargetClientTest, AWrongKeyIsSaidOnBothSides)
{
    ScriptedTarget target(m_key, Answer);
    // The key mismatch is reported on both sides. The target's handshake fails, so Serve never
    // enters its receive loop.
    EXPECT_EQ(SecureChannel::kWrongClientKey, m_client.Connect("127.0.0.1", target.Port(), m_otherKey, 5s));
    EXPECT_EQ(SecureChannel::kWrongClientKey, target.Ending());
    EXPECT_FALSE(m_client.IsConnected());
    TargetStatus status;
    // After a failed connect, a command fails at once with the closed message.
    EXPECT_EQ("the connection is closed", m_client.Status(status));
}

TEST_F(TargetClientTest, ATargetOfAnotherVersionIsRefused)
{
    ScriptedTarget target(m_key, [](SecureConnection& connection, const TargetFrame&) {
        // The script answers every frame with a version one above the client's. The expected text
        // quotes 2 and 1, so kVersion is 1 here.
        Reply(connection, MessageType::kHelloReply, EncodeHello({TargetProtocol::kVersion + 1, "corvane 2099"}));
    });
    EXPECT_EQ("the target speaks protocol version 2 (corvane 2099), this client version 1: use programs of one version",
              m_client.Connect("127.0.0.1", target.Port(), m_key, 5s));
    // The client drops the connection, so the target ends with some receive or handshake error
    // whose text is not fixed.
    EXPECT_NE("", target.Ending());
}

TEST_F(TargetClientTest, AnUnauthenticatedAnswerClosesTheConnection)
{
    ScriptedTarget target(m_key, [](SecureConnection& connection, const TargetFrame& frame) {
        if (frame.nType == MessageType::kHello)
            return Reply(connection, MessageType::kHelloReply, EncodeHello({TargetProtocol::kVersion, "t"}));
        // An OK whose MAC is not the session's, as a third party would send.
        EXPECT_EQ("", connection.Transport().Send(std::string("\0\0\0\0\x20", 5) + std::string(32, 'm'), 5s));
    });
    ASSERT_EQ("", m_client.Connect("127.0.0.1", target.Port(), m_key, 5s));
    // Erase meets the forged frame and fails its check. The client then closes, so Stop fails
    // without reaching the target.
    EXPECT_EQ("a frame failed its authentication: altered, replayed or out of order", m_client.Erase());
    EXPECT_EQ("the connection is closed", m_client.Stop());
    EXPECT_NE("", target.Ending());
}

TEST_F(TargetClientTest, NoTargetListeningIsSaid)
{
    FrameListener listener;
    // Binding and then closing a listener yields a port with nothing listening, so the connect is
    // refused.
    ASSERT_EQ("", listener.Listen("127.0.0.1", 0));
    const std::uint16_t nPort = listener.Port();
    listener.Close();
    EXPECT_EQ("cannot connect to 127.0.0.1:" + std::to_string(nPort) + ": Connection refused",
              m_client.Connect("127.0.0.1", nPort, m_key, 5s));
}

}  // namespace
