#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "target/TargetFrame.h"
#include "target/TargetKey.h"

// The target protocol's security on whole frames, with no sockets: the
// handshake that proves both sides hold the key and derives a session key
// from it and both sides' nonces, then a MAC on every frame over the session
// key, the direction, the direction's message counter and the frame. So a
// frame that is altered, replayed, reordered or sent back to its sender does
// not open. Traffic is authenticated, not encrypted.
//
// A frame: u32 payload length, u8 type, payload, 32-byte MAC (little-endian).
// Client: Challenge, AnswerNonce, CheckAccepted. Target: AnswerChallenge,
// CheckProof, sending Rejection(reason) when that fails. Each step returns
// why it failed, or "" with its frame to send; after any failure the
// channel is broken and opens and seals nothing more.
class SecureChannel {
public:
    enum class Role { kClient, kTarget };

    SecureChannel(const TargetKey& key, Role role);
    ~SecureChannel();
    SecureChannel(const SecureChannel&) = delete;
    SecureChannel& operator=(const SecureChannel&) = delete;

    std::string Challenge(std::string& sChallengeFrame);
    std::string AnswerNonce(const std::string& sNonceFrame, std::string& sProofFrame);
    std::string CheckAccepted(const std::string& sAcceptedFrame);

    std::string AnswerChallenge(const std::string& sChallengeFrame, std::string& sNonceFrame);
    std::string CheckProof(const std::string& sProofFrame, std::string& sAcceptedFrame);
    // The frame that tells a client why the target closes during the handshake.
    static std::string Rejection(const std::string& sReason);

    bool Established() const { return m_eStep == Step::kEstablished; }
    // After the handshake: a frame carrying payload, and the reverse.
    std::string Seal(TargetProtocol::MessageType nType, const std::string& sPayload);
    std::string Open(const std::string& sFrame, TargetFrame& frame);

    static constexpr const char* kWrongClientKey = "wrong key: the target did not accept this client's proof";
    static constexpr const char* kWrongTargetKey = "wrong key: the target could not prove it holds this client's key";

private:
    enum class Step { kStart, kChallenged, kNonceSent, kProofSent, kEstablished, kBroken };
    using Bytes32 = std::array<unsigned char, 32>;

    std::string Fail(const std::string& sWhy);
    std::string ExpectStep(Step eStep);
    std::string OpenHandshake(const std::string& sFrame, TargetProtocol::MessageType nType, Bytes32& value);
    Bytes32 Proof(Role role) const;
    void DeriveSessionKey();
    Bytes32 Mac(bool bFromClient, std::uint64_t nCounter, const std::string& sFrame, std::size_t nLength) const;
    std::string SealFrame(TargetProtocol::MessageType nType, const std::string& sPayload);

    TargetKey m_key;
    Role m_eRole;
    Step m_eStep = Step::kStart;
    Bytes32 m_aClientNonce{};
    Bytes32 m_aTargetNonce{};
    Bytes32 m_aSessionKey{};
    std::uint64_t m_nSent = 0;
    std::uint64_t m_nReceived = 0;
};
