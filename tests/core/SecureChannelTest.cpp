// The channel's handshake and frame MACs without sockets: both sides agree
// only with the same key, and a frame opens once, in order, in its own
// direction, unaltered.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "target/SecureChannel.h"

namespace {

using TargetProtocol::MessageType;

// Creates a key file named pName in sFolder and returns the key. An empty string from Create means
// success; any other text fails the test but does not stop it, and the key is still returned.
TargetKey KeyIn(const std::string& sFolder, const char* pName)
{
    TargetKey key;
    EXPECT_EQ("", key.Create(sFolder + "/" + pName));
    return key;
}

class SecureChannelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps the folders of test processes running side by side apart, and
        // remove_all clears a folder left behind by an earlier process that had the same id.
        m_sFolder = testing::TempDir() + "corvane-channel-" + std::to_string(getpid());
        std::filesystem::remove_all(m_sFolder);
        std::filesystem::create_directories(m_sFolder);
        // Two keys made independently, so a test can pair channels that hold the same key or
        // different ones.
        m_key = KeyIn(m_sFolder, "key");
        m_otherKey = KeyIn(m_sFolder, "other");
    }
    void TearDown() override { std::filesystem::remove_all(m_sFolder); }

    // Runs the handshake; returns the client's and the target's failures.
    std::pair<std::string, std::string> Handshake(SecureChannel& client, SecureChannel& target)
    {
        std::string sChallenge, sNonce, sProof, sAccepted;
        // The four handshake messages pass in their required order: the client's challenge, the
        // target's nonce, the client's proof, then the target's acceptance or refusal.
        EXPECT_EQ("", client.Challenge(sChallenge));
        EXPECT_EQ("", target.AnswerChallenge(sChallenge, sNonce));
        EXPECT_EQ("", client.AnswerNonce(sNonce, sProof));
        std::string sTargetWhy = target.CheckProof(sProof, sAccepted);
        // When the target refuses the proof, the client receives the Rejection built from the
        // target's reason, as a refusing target would send it. It does not receive the empty
        // acceptance.
        std::string sAnswer = sTargetWhy.empty() ? sAccepted : SecureChannel::Rejection(sTargetWhy);
        // The client's verdict comes first and the target's second. Two empty strings mean both
        // sides finished the handshake.
        return {client.CheckAccepted(sAnswer), sTargetWhy};
    }

    std::string m_sFolder;
    TargetKey m_key, m_otherKey;
};

TEST_F(SecureChannelTest, SameKeyAgreesOnASessionBothWays)
{
    SecureChannel client(m_key, SecureChannel::Role::kClient), target(m_key, SecureChannel::Role::kTarget);
    ASSERT_EQ(std::make_pair(std::string(), std::string()), Handshake(client, target));
    ASSERT_TRUE(client.Established() && target.Established());
    // A frame opens only under the same session key, so both derived one.
    for (int i = 0; i < 3; ++i) {
        TargetFrame frame;
        ASSERT_EQ("", target.Open(client.Seal(MessageType::kStatus, ""), frame));
        EXPECT_EQ(MessageType::kStatus, frame.nType);
        // The reverse direction carries a payload that is not empty, so the payload is checked to
        // arrive intact and not just the type.
        ASSERT_EQ("", client.Open(target.Seal(MessageType::kRefused, "busy"), frame));
        EXPECT_EQ("busy", frame.sPayload);
    }
}

TEST_F(SecureChannelTest, WrongKeyFailsOnBothSides)
{
    SecureChannel client(m_otherKey, SecureChannel::Role::kClient), target(m_key, SecureChannel::Role::kTarget);
    // The target refuses the proof with kWrongClientKey. The client is handed that refusal and
    // reports the same reason.
    EXPECT_EQ(std::make_pair(std::string(SecureChannel::kWrongClientKey), std::string(SecureChannel::kWrongClientKey)),
              Handshake(client, target));
    // A failed handshake leaves neither side established, whichever side saw the failure first.
    EXPECT_FALSE(client.Established() || target.Established());
}

TEST_F(SecureChannelTest, AClientCatchesATargetWithoutTheKey)
{
    // A target that accepts any client still cannot prove the key.
    SecureChannel client(m_key, SecureChannel::Role::kClient), impostor(m_otherKey, SecureChannel::Role::kTarget);
    std::string sChallenge, sNonce, sProof;
    ASSERT_EQ("", client.Challenge(sChallenge));
    ASSERT_EQ("", impostor.AnswerChallenge(sChallenge, sNonce));
    ASSERT_EQ("", client.AnswerNonce(sNonce, sProof));
    // This acceptance is made up of filler, because the impostor holds the other key and could not
    // produce a valid one. CheckAccepted must refuse it as coming from a target without the key.
    const std::string sForged = std::string("\x20\0\0\0\x04", 5) + std::string(32, 'p') + std::string(32, '\0');
    EXPECT_EQ(SecureChannel::kWrongTargetKey, client.CheckAccepted(sForged));
    EXPECT_FALSE(client.Established());
}

// An established pair and one frame from the client, sealed as the first.
class EstablishedChannels : public SecureChannelTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first so that the key folder and both keys exist before the
        // fixture's pair shakes hands.
        SecureChannelTest::SetUp();
        ASSERT_EQ(std::make_pair(std::string(), std::string()), Handshake(m_client, m_target));
        // The client's first frame after the handshake. The target has not opened it, so the tests
        // below can open it once, twice, late, in the wrong direction or altered.
        m_sFrame = m_client.Seal(MessageType::kVerify, std::string("\x02\0\0\0ab", 6));
    }

    SecureChannel m_client{m_key, SecureChannel::Role::kClient};
    SecureChannel m_target{m_key, SecureChannel::Role::kTarget};
    std::string m_sFrame;
};

TEST_F(EstablishedChannels, AFrameOpensOnceAndNeverAgain)
{
    TargetFrame frame;
    // The first open succeeds and moves the target's receive state past this frame. That is why
    // the identical second open fails with the authentication message, not the malformed one.
    ASSERT_EQ("", m_target.Open(m_sFrame, frame));
    EXPECT_EQ("a frame failed its authentication: altered, replayed or out of order", m_target.Open(m_sFrame, frame));
    // The failure breaks the channel: even a good frame opens no more.
    EXPECT_NE("", m_target.Open(m_client.Seal(MessageType::kStatus, ""), frame));
}

TEST_F(EstablishedChannels, ReorderedFramesFail)
{
    // The target still expects m_sFrame, so this later frame fails even though it is unaltered and
    // under the right key.
    const std::string sSecond = m_client.Seal(MessageType::kStatus, "");
    TargetFrame frame;
    EXPECT_NE("", m_target.Open(sSecond, frame));
}

TEST_F(EstablishedChannels, AFrameSentBackToItsSenderFails)
{
    // The target's first frame after accepting carries counter 1, like the
    // client's second: only the direction tells them apart.
    TargetFrame frame;
    // The target opens the first frame here, so the client's next frame and the target's first
    // reply would share a counter value.
    ASSERT_EQ("", m_target.Open(m_sFrame, frame));
    const std::string sSecond = m_client.Seal(MessageType::kStatus, "");
    // The client opens a frame it sealed itself. The frame is otherwise well formed, so only the
    // direction can make it fail.
    EXPECT_NE("", m_client.Open(sSecond, frame));
}

TEST_F(EstablishedChannels, EveryAlteredByteFails)
{
    // Each byte position gets a fresh pair. A failed Open breaks the channel, as shown above, so
    // reusing one pair would make every flip after the first fail for that reason alone.
    for (std::size_t nPos = 0; nPos < m_sFrame.size(); ++nPos) {
        SecureChannel client(m_key, SecureChannel::Role::kClient), target(m_key, SecureChannel::Role::kTarget);
        ASSERT_EQ(std::make_pair(std::string(), std::string()), Handshake(client, target));
        // The frame is sealed with the same type and payload as m_sFrame, so it has the size that
        // bounds the loop.
        std::string sFrame = client.Seal(MessageType::kVerify, std::string("\x02\0\0\0ab", 6));
        // XOR with 0x01 always changes the byte, whatever its value, and changes no other byte.
        sFrame[nPos] = static_cast<char>(sFrame[nPos] ^ 0x01);
        TargetFrame frame;
        EXPECT_NE("", target.Open(sFrame, frame)) << "byte " << nPos;
    }
}

TEST_F(EstablishedChannels, AFrameOfAnotherSessionFails)
{
    // A second handshake under the same key draws new nonces. A frame from the fixture's session
    // must not open in this one.
    SecureChannel client(m_key, SecureChannel::Role::kClient), target(m_key, SecureChannel::Role::kTarget);
    ASSERT_EQ(std::make_pair(std::string(), std::string()), Handshake(client, target));
    TargetFrame frame;
    EXPECT_NE("", target.Open(m_sFrame, frame)) << "same key, same counter, other nonces";
}

TEST_F(EstablishedChannels, MalformedAndOversizedFramesFail)
{
    // The frames are empty, one byte short, one byte too long, and two built by hand with zero
    // filler. Each must be refused as malformed, which is a different message from the
    // authentication failure.
    const std::string kFrames[] = {
        "",
        m_sFrame.substr(0, m_sFrame.size() - 1),
        m_sFrame + 'x',
        std::string("\xff\xff\xff\x7f\x12", 5) + std::string(32, '\0'),
        std::string("\0\0\0\0\x7f", 5) + std::string(32, '\0'),
    };
    for (const std::string& sFrame : kFrames) {
        // A fresh pair for each frame, because a refused frame may break the channel and hide the
        // reason the next frame fails.
        SecureChannel client(m_key, SecureChannel::Role::kClient), target(m_key, SecureChannel::Role::kTarget);
        ASSERT_EQ(std::make_pair(std::string(), std::string()), Handshake(client, target));
        TargetFrame frame;
        EXPECT_EQ("a malformed frame", target.Open(sFrame, frame)) << sFrame.size();
    }
}

TEST(SecureChannelOrder, HandshakeStepsOutOfOrderFail)
{
    // The key is default-constructed and never created. The steps tried here are refused, so the
    // key's contents never decide the outcome.
    TargetKey key;
    SecureChannel client(key, SecureChannel::Role::kClient);
    std::string sProof, sFrame;
    // AnswerNonce before Challenge is refused on order alone. The zero-filled nonce only gives the
    // call an argument.
    EXPECT_EQ("a handshake step out of order", client.AnswerNonce(std::string(69, '\0'), sProof));
    // The ordering failure leaves the channel failed, so even the first handshake step is refused
    // afterwards.
    EXPECT_NE("", client.Challenge(sFrame)) << "a failed channel stays failed";
    SecureChannel target(key, SecureChannel::Role::kTarget);
    TargetFrame frame;
    // A target that has not shaken hands opens nothing, even zero filler.
    EXPECT_NE("", target.Open(std::string(37, '\0'), frame)) << "nothing opens before the handshake";
}

}  // namespace
