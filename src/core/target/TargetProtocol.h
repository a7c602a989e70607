#pragma once

#include <cstddef>
#include <cstdint>

#include "model/CModelDoc.h"
#include "script/IncludeLimits.h"

// The target protocol's constants: message types and the bounds every frame
// is checked against before its bytes are read. docs/target-protocol.md
// gives the layouts.
namespace TargetProtocol {

// Raised whenever a message's layout or meaning changes; the handshake
// itself never changes, so peers of any two versions reach hello.
constexpr std::uint32_t kVersion = 1;
constexpr std::uint16_t kDefaultPort = 7350;
// What hello says of this program: "corvane 2005".
const char* ProgramVersion();

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 32;
constexpr std::size_t kMacBytes = 32;
// u32 payload length and u8 type.
constexpr std::size_t kHeaderBytes = 5;

constexpr std::size_t kMaxModelBytes = CModelDoc::kMaxFileBytes;
constexpr std::size_t kMaxIncludes = kMaxIncludeFiles;
constexpr std::size_t kMaxIncludeTextBytes = kMaxIncludeBytes;
constexpr std::size_t kMaxIncludeNameBytes = 4096;
constexpr std::size_t kMaxProbes = 4096;
constexpr std::size_t kMaxProbePathBytes = 4096;
constexpr std::size_t kMaxHashBytes = 128;
constexpr std::size_t kMaxVersionBytes = 64;
// A refusal may carry a network's whole compile report.
constexpr std::size_t kMaxReasonBytes = 64 * 1024;
constexpr std::size_t kMaxStatusTextBytes = 64 * 1024;
// A target packs monitor samples into batches of at most this size.
constexpr std::size_t kMaxMonitorBytes = std::size_t{4} << 20;

enum class MessageType : std::uint8_t {
    // The handshake, in this order.
    kChallenge = 0x01,  // client: its nonce
    kNonce = 0x02,      // target: its nonce
    kProof = 0x03,      // client: its proof
    kAccepted = 0x04,   // target: its proof; the first frame with a MAC
    kRejected = 0x05,   // target: why it closes during the handshake
    // Commands, client to target.
    kHello = 0x10,
    kStatus = 0x11,
    kWrite = 0x12,
    kVerify = 0x13,
    kErase = 0x14,
    kStart = 0x15,
    kStop = 0x16,
    kMonitor = 0x17,
    kDisconnect = 0x18,
    // Answers and streams, target to client.
    kOk = 0x20,
    kRefused = 0x21,
    kHelloReply = 0x22,
    kStatusReply = 0x23,
    kVerifyReply = 0x24,
    kMonitorData = 0x25,
};

// Whether nType names a message and nLength bytes of payload are within its
// bound: checked on a frame's header, before its payload is read.
bool PayloadFits(std::uint8_t nType, std::size_t nLength);
// The whole size of the frame whose kHeaderBytes start at pHeader (header,
// payload and MAC), or 0 when the header is refused.
std::size_t FrameBytes(const char* pHeader);
// The largest payload of any type: the write command's.
std::size_t MaxAnyPayload();

}  // namespace TargetProtocol
