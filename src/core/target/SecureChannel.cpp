/*
 * Runs the handshake that proves both sides hold the key, then authenticates each frame, with no
 * I/O of its own. Each client step (Challenge, AnswerNonce, CheckAccepted) and target step
 * (AnswerChallenge, CheckProof) checks m_eStep first, so only that order passes. Both nonces feed
 * an HMAC proof under the shared key and a keyed BLAKE2b session key. SealFrame and Open then MAC
 * each frame with a direction byte and the counters m_nSent and m_nReceived, and any failure goes
 * through Fail, which breaks the channel for good.
 */
#include "target/SecureChannel.h"

#include <sodium.h>

#include <cstring>

#include "target/CryptoReady.h"
#include "target/MessageWriter.h"
#include "target/TargetMessages.h"

using namespace TargetProtocol;

namespace {

// Labels keep a client's proof, a target's proof and the session key apart,
// so none can be passed off as another.
const char kClientProofLabel[] = "corvane-target client proof 1";
const char kTargetProofLabel[] = "corvane-target target proof 1";
const char kSessionLabel[] = "corvane-target session 1";

const char kMalformed[] = "a malformed frame";

// Builds a whole frame: the type byte is inserted at offset 4, after the u32 length the writer
// puts first, and the 32-byte MAC is appended after the payload, as in the layout in the class
// comment.
std::string Frame(MessageType nType, const std::string& sPayload, const unsigned char* pMac)
{
    MessageWriter writer;
    writer.Bytes(sPayload);
    std::string sFrame = writer.Take();
    sFrame.insert(sFrame.begin() + 4, static_cast<char>(nType));
    sFrame.append(reinterpret_cast<const char*>(pMac), kMacBytes);
    return sFrame;
}

// A frame with a zero MAC field: as the handshake sends it before the session
// key exists, or before sealing.
std::string UnsignedFrame(MessageType nType, const std::string& sPayload)
{
    const unsigned char aZero[kMacBytes] = {};
    return Frame(nType, sPayload, aZero);
}

template <std::size_t N>
std::string AsString(const std::array<unsigned char, N>& aBytes)
{
    return std::string(aBytes.begin(), aBytes.end());
}

// The frame split into type and payload; false when its header and size
// disagree or break the type's bound.
bool Split(const std::string& sFrame, TargetFrame& frame)
{
    // The frame must be exactly the size its header announces, so trailing or missing bytes do not
    // pass.
    if (sFrame.size() < kHeaderBytes || FrameBytes(sFrame.data()) != sFrame.size()) return false;
    frame.nType = static_cast<MessageType>(sFrame[4]);
    frame.sPayload = sFrame.substr(kHeaderBytes, sFrame.size() - kHeaderBytes - kMacBytes);
    return true;
}

const unsigned char* MacOf(const std::string& sFrame)
{
    return reinterpret_cast<const unsigned char*>(sFrame.data() + sFrame.size() - kMacBytes);
}

}  // namespace

SecureChannel::SecureChannel(const TargetKey& key, Role role) : m_key(key), m_eRole(role)
{
    // Without libsodium ready, the channel starts broken, so every step and Open fails at once
    // with the "failed before" reason.
    if (!CryptoReady()) m_eStep = Step::kBroken;
}

// Wipes the session key, as Fail does; the shared key is wiped by TargetKey's own destructor.
SecureChannel::~SecureChannel() { sodium_memzero(m_aSessionKey.data(), m_aSessionKey.size()); }

std::string SecureChannel::Fail(const std::string& sWhy)
{
    // No step ever expects kBroken, so every later call fails through ExpectStep, and Seal refuses
    // because the channel is not established.
    m_eStep = Step::kBroken;
    sodium_memzero(m_aSessionKey.data(), m_aSessionKey.size());
    return sWhy;
}

std::string SecureChannel::ExpectStep(Step eStep)
{
    // A channel that is already broken and a call out of order are reported apart, but both break
    // the channel, so one misuse ends it.
    if (m_eStep == eStep) return "";
    return Fail(m_eStep == Step::kBroken ? "the connection's security failed before" : "a handshake step out of order");
}

std::string SecureChannel::OpenHandshake(const std::string& sFrame, MessageType nType, Bytes32& value)
{
    TargetFrame frame;
    if (!Split(sFrame, frame)) return Fail(kMalformed);
    // A refusing peer sends a rejection frame, whose decoded reason becomes this side's failure,
    // or kMalformed when it does not decode.
    if (frame.nType == MessageType::kRejected) {
        std::string sReason;
        return Fail(DecodeReason(frame.sPayload, sReason) ? sReason : kMalformed);
    }
    // Handshake frames sent before the session key carry an all-zero MAC field. The accepted frame
    // is sealed, so it is exempt here, and Open checks its MAC in CheckAccepted.
    if (frame.nType != nType || (nType != MessageType::kAccepted && !sodium_is_zero(MacOf(sFrame), kMacBytes)))
        return Fail("the peer broke the handshake");
    std::memcpy(value.data(), frame.sPayload.data(), value.size());
    return "";
}

SecureChannel::Bytes32 SecureChannel::Proof(Role role) const
{
    // Distinct labels give the two roles different proofs for the same key and nonces, so a target
    // cannot echo the client's proof back as its own.
    const char* pLabel = role == Role::kClient ? kClientProofLabel : kTargetProofLabel;
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, m_key.Bytes(), kKeyBytes);
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(pLabel), std::strlen(pLabel));
    crypto_auth_hmacsha256_update(&state, m_aClientNonce.data(), m_aClientNonce.size());
    crypto_auth_hmacsha256_update(&state, m_aTargetNonce.data(), m_aTargetNonce.size());
    Bytes32 aProof{};
    crypto_auth_hmacsha256_final(&state, aProof.data());
    sodium_memzero(&state, sizeof state);
    return aProof;
}

void SecureChannel::DeriveSessionKey()
{
    crypto_generichash_state state;
    // crypto_generichash is BLAKE2b, keyed here with the shared key over the label and both
    // nonces, so each handshake yields its own session key.
    crypto_generichash_init(&state, m_key.Bytes(), kKeyBytes, m_aSessionKey.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(kSessionLabel), sizeof kSessionLabel - 1);
    crypto_generichash_update(&state, m_aClientNonce.data(), m_aClientNonce.size());
    crypto_generichash_update(&state, m_aTargetNonce.data(), m_aTargetNonce.size());
    crypto_generichash_final(&state, m_aSessionKey.data(), m_aSessionKey.size());
    sodium_memzero(&state, sizeof state);
}

// HMAC-SHA256 under the session key of: direction (0 from the client, 1
// from the target), the counter as u64, and the frame's first nLength bytes.
SecureChannel::Bytes32 SecureChannel::Mac(bool bFromClient, std::uint64_t nCounter, const std::string& sFrame,
                                          std::size_t nLength) const
{
    MessageWriter prefix;
    // The direction byte stops a frame from being reflected to its sender, and the counter stops
    // it from being replayed or reordered, since the receiver expects the next count.
    prefix.U8(bFromClient ? 0 : 1);
    prefix.U64(nCounter);
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, m_aSessionKey.data(), m_aSessionKey.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(prefix.Payload().data()),
                                  prefix.Payload().size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(sFrame.data()), nLength);
    Bytes32 aMac{};
    crypto_auth_hmacsha256_final(&state, aMac.data());
    sodium_memzero(&state, sizeof state);
    return aMac;
}

std::string SecureChannel::SealFrame(MessageType nType, const std::string& sPayload)
{
    std::string sFrame = UnsignedFrame(nType, sPayload);
    // The MAC covers everything before the zeroed MAC field, which is then overwritten in place.
    // m_nSent advances on each seal, so the first sealed frame uses counter 0.
    const std::size_t nSigned = sFrame.size() - kMacBytes;
    Bytes32 aMac = Mac(m_eRole == Role::kClient, m_nSent++, sFrame, nSigned);
    sFrame.replace(nSigned, kMacBytes, reinterpret_cast<const char*>(aMac.data()), kMacBytes);
    return sFrame;
}

std::string SecureChannel::Challenge(std::string& sChallengeFrame)
{
    if (std::string sWhy = ExpectStep(Step::kStart); !sWhy.empty()) return sWhy;
    // A fresh random nonce each handshake keeps earlier proofs from matching.
    randombytes_buf(m_aClientNonce.data(), m_aClientNonce.size());
    sChallengeFrame = UnsignedFrame(MessageType::kChallenge, AsString(m_aClientNonce));
    m_eStep = Step::kChallenged;
    return "";
}

std::string SecureChannel::AnswerChallenge(const std::string& sChallengeFrame, std::string& sNonceFrame)
{
    if (std::string sWhy = ExpectStep(Step::kStart); !sWhy.empty()) return sWhy;
    if (std::string sWhy = OpenHandshake(sChallengeFrame, MessageType::kChallenge, m_aClientNonce); !sWhy.empty())
        return sWhy;
    randombytes_buf(m_aTargetNonce.data(), m_aTargetNonce.size());
    sNonceFrame = UnsignedFrame(MessageType::kNonce, AsString(m_aTargetNonce));
    m_eStep = Step::kNonceSent;
    return "";
}

std::string SecureChannel::AnswerNonce(const std::string& sNonceFrame, std::string& sProofFrame)
{
    if (std::string sWhy = ExpectStep(Step::kChallenged); !sWhy.empty()) return sWhy;
    if (std::string sWhy = OpenHandshake(sNonceFrame, MessageType::kNonce, m_aTargetNonce); !sWhy.empty())
        return sWhy;
    sProofFrame = UnsignedFrame(MessageType::kProof, AsString(Proof(Role::kClient)));
    m_eStep = Step::kProofSent;
    return "";
}

std::string SecureChannel::CheckProof(const std::string& sProofFrame, std::string& sAcceptedFrame)
{
    if (std::string sWhy = ExpectStep(Step::kNonceSent); !sWhy.empty()) return sWhy;
    Bytes32 aProof{};
    if (std::string sWhy = OpenHandshake(sProofFrame, MessageType::kProof, aProof); !sWhy.empty()) return sWhy;
    const Bytes32 aExpected = Proof(Role::kClient);
    if (sodium_memcmp(aProof.data(), aExpected.data(), aProof.size()) != 0) return Fail(kWrongClientKey);
    // The session key must exist before SealFrame, because the accepted frame is the first sealed
    // one, with the target's counter 0.
    DeriveSessionKey();
    sAcceptedFrame = SealFrame(MessageType::kAccepted, AsString(Proof(Role::kTarget)));
    m_eStep = Step::kEstablished;
    return "";
}

std::string SecureChannel::CheckAccepted(const std::string& sAcceptedFrame)
{
    if (std::string sWhy = ExpectStep(Step::kProofSent); !sWhy.empty()) return sWhy;
    Bytes32 aProof{};
    if (std::string sWhy = OpenHandshake(sAcceptedFrame, MessageType::kAccepted, aProof); !sWhy.empty())
        return sWhy;
    const Bytes32 aExpected = Proof(Role::kTarget);
    if (sodium_memcmp(aProof.data(), aExpected.data(), aProof.size()) != 0) return Fail(kWrongTargetKey);
    // Established is set first because Open requires it. Open then checks the accepted frame's MAC
    // at counter 0 and moves m_nReceived to 1, so the target's next frame must carry counter 1.
    DeriveSessionKey();
    m_eStep = Step::kEstablished;
    TargetFrame frame;
    return Open(sAcceptedFrame, frame);
}

std::string SecureChannel::Rejection(const std::string& sReason)
{
    return UnsignedFrame(MessageType::kRejected, EncodeReason(sReason));
}

std::string SecureChannel::Seal(MessageType nType, const std::string& sPayload)
{
    // There is no session key before the handshake completes, so an empty string comes back
    // instead of a frame.
    if (!Established()) return "";
    return SealFrame(nType, sPayload);
}

std::string SecureChannel::Open(const std::string& sFrame, TargetFrame& frame)
{
    if (std::string sWhy = ExpectStep(Step::kEstablished); !sWhy.empty()) return sWhy;
    if (!Split(sFrame, frame)) return Fail(kMalformed);
    // A received frame comes from the other role, so it counts as "from the client" exactly when
    // this side is the target; the counter is the next one expected.
    const Bytes32 aMac = Mac(m_eRole == Role::kTarget, m_nReceived, sFrame, sFrame.size() - kMacBytes);
    if (sodium_memcmp(aMac.data(), MacOf(sFrame), kMacBytes) != 0)
        return Fail("a frame failed its authentication: altered, replayed or out of order");
    // The counter advances only after a frame verifies, so each count is accepted at most once.
    ++m_nReceived;
    return "";
}
