/*
 * Derives each message type's largest payload from the field bounds in TargetProtocol.h and checks
 * a frame's header against them before any payload is read. FrameBytes decodes the header and,
 * through PayloadFits, turns it into the byte count of the whole frame, or 0 to refuse it.
 */
#include "target/TargetProtocol.h"

namespace TargetProtocol {

namespace {

// A length-prefixed string or byte run of at most nBytes.
constexpr std::size_t Text(std::size_t nBytes) { return 4 + nBytes; }

// The flag, the model, the include count, then for each include a name and the 4-byte length
// prefix of its text; the text bytes themselves are bounded in total.
constexpr std::size_t kWritePayload = 1 + Text(kMaxModelBytes) + 4 +
                                      kMaxIncludes * (Text(kMaxIncludeNameBytes) + 4) + kMaxIncludeTextBytes;
constexpr std::size_t kHelloPayload = 4 + Text(kMaxVersionBytes);
// State, flags and the numbers, then the three texts.
constexpr std::size_t kStatusPayload = 1 + 1 + 1 + 13 * 8 + Text(kMaxHashBytes) + 2 * Text(kMaxStatusTextBytes);
constexpr std::size_t kMonitorPayload = 4 + 4 + kMaxProbes * Text(kMaxProbePathBytes);

}  // namespace

const char* ProgramVersion() { return "corvane " CORVANE_VERSION; }

bool PayloadFits(std::uint8_t nType, std::size_t nLength)
{
    switch (static_cast<MessageType>(nType)) {
    case MessageType::kChallenge:
    case MessageType::kNonce:
    case MessageType::kProof:
    case MessageType::kAccepted: return nLength == kNonceBytes;
    case MessageType::kRejected:
    case MessageType::kRefused: return nLength <= Text(kMaxReasonBytes);
    case MessageType::kHello:
    case MessageType::kHelloReply: return nLength <= kHelloPayload;
    case MessageType::kStatus:
    case MessageType::kErase:
    case MessageType::kStart:
    case MessageType::kStop:
    case MessageType::kDisconnect:
    case MessageType::kOk: return nLength == 0;
    case MessageType::kWrite: return nLength <= kWritePayload;
    case MessageType::kVerify: return nLength <= Text(kMaxHashBytes);
    case MessageType::kMonitor: return nLength <= kMonitorPayload;
    case MessageType::kStatusReply: return nLength <= kStatusPayload;
    case MessageType::kVerifyReply: return nLength <= 1 + Text(kMaxHashBytes);
    case MessageType::kMonitorData: return nLength <= kMaxMonitorBytes;
    }
    // A type byte that names no message falls out of the switch and is refused.
    return false;
}

std::size_t FrameBytes(const char* pHeader)
{
    std::uint32_t nLength = 0;
    // The length is little-endian: bytes 05 01 00 00 give 5 + 256 = 261, and a fitting frame then
    // takes kHeaderBytes + 261 + kMacBytes bytes.
    for (int i = 0; i < 4; ++i) nLength |= std::uint32_t{static_cast<unsigned char>(pHeader[i])} << (8 * i);
    const auto nType = static_cast<std::uint8_t>(pHeader[4]);
    return PayloadFits(nType, nLength) ? kHeaderBytes + nLength + kMacBytes : 0;
}

std::size_t MaxAnyPayload() { return kWritePayload; }

}  // namespace TargetProtocol
