// The target protocol's payloads: each reads back as written, every cut-short
// or lengthened payload is refused, and each bound holds on the reading side.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "target/MessageReader.h"
#include "target/MessageWriter.h"
#include "target/TargetMessages.h"
#include "target/TargetProtocol.h"

namespace {

using namespace TargetProtocol;

// One list of these drives both the round-trip test and the truncation test.
struct Codec {
    const char* pName;
    std::string sPayload;
    // Decodes a payload and says whether it read back the encoded message.
    std::function<bool(const std::string&)> decodesSame;
};

// Every field holds a non-default value, so a field that is dropped, reordered or left at its
// default shows up.
TargetStatus FullStatus()
{
    TargetStatus status;
    status.nState = TargetStatus::FAILED;
    status.sHash = std::string(64, 'a');
    // Each byte differs, so swapped byte order cannot read back the same.
    status.nCycle = 0x0102030405060708ull;
    status.dTime = 1.5;
    status.dStep = 0.001;
    status.dLatenessP50 = 1e-6;
    status.dLatenessP99 = 2e-6;
    // -0.0 equals 0.0 under ==, which is why the status compares doubles by their bits.
    status.dLatenessMax = -0.0;
    status.dExecP50 = 3e-6;
    status.dExecP99 = std::numeric_limits<double>::denorm_min();
    status.dExecMax = 5e-6;
    status.nOverruns = 7;
    status.bRealTime = true;
    status.sRealTime = "SCHED_FIFO refused: Operation not permitted";
    status.bNative = true;
    status.nIoReceived = 11;
    status.nIoSent = 12;
    status.nIoDropped = 13;
    status.sFailure = "Plant:3:9: Error: division by zero at simulated time 0.25 s";
    return status;
}

// Doubles travel as their bits: -0, denormals and NaNs come back the same.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameStatus(const TargetStatus& a, const TargetStatus& b)
{
    return a.nState == b.nState && a.sHash == b.sHash && a.nCycle == b.nCycle && SameBits(a.dTime, b.dTime) &&
           SameBits(a.dStep, b.dStep) && SameBits(a.dLatenessP50, b.dLatenessP50) &&
           SameBits(a.dLatenessP99, b.dLatenessP99) && SameBits(a.dLatenessMax, b.dLatenessMax) &&
           SameBits(a.dExecP50, b.dExecP50) && SameBits(a.dExecP99, b.dExecP99) && SameBits(a.dExecMax, b.dExecMax) &&
           a.nOverruns == b.nOverruns && a.bRealTime == b.bRealTime &&
           a.sRealTime == b.sRealTime && a.bNative == b.bNative && a.nIoReceived == b.nIoReceived &&
           a.nIoSent == b.nIoSent && a.nIoDropped == b.nIoDropped && a.sFailure == b.sFailure;
}

WriteCommand SampleWrite()
{
    WriteCommand command;
    command.bStopFirst = true;
    // Built with an explicit length of 12, so the embedded zero bytes stay in the model and must
    // travel as counted bytes.
    command.bundle.sModel = std::string("RFDM\0\1binary", 12);
    command.bundle.vIncludes = {{"pid.inc", "x = 1;"}, {"sub/empty.inc", ""}};
    return command;
}

MonitorBatch SampleBatch()
{
    MonitorBatch batch;
    batch.nLost = 42;
    // NaN never equals itself under ==, so SameBatch compares values with SameBits.
    batch.vSamples = {{10, 0.01, {1.0, -2.5}}, {11, 0.011, {std::nan(""), 1e300}}};
    return batch;
}

bool SameBatch(const MonitorBatch& a, const MonitorBatch& b)
{
    // Sizes are checked first, so indexing b's samples and values below stays in range.
    if (a.nLost != b.nLost || a.vSamples.size() != b.vSamples.size()) return false;
    for (std::size_t i = 0; i < a.vSamples.size(); ++i) {
        const MonitorSample &x = a.vSamples[i], &y = b.vSamples[i];
        if (x.nCycle != y.nCycle || !SameBits(x.dTime, y.dTime) || x.vValues.size() != y.vValues.size())
            return false;
        for (std::size_t j = 0; j < x.vValues.size(); ++j)
            if (!SameBits(x.vValues[j], y.vValues[j])) return false;
    }
    return true;
}

// The lambdas capture by value, so each Codec keeps its own copy of the message after this
// function returns.
std::vector<Codec> AllCodecs()
{
    const HelloMessage hello{kVersion, "corvane 2005"};
    const TargetStatus status = FullStatus();
    const WriteCommand write = SampleWrite();
    const VerifyReply verified{true, std::string(64, 'f')};
    const MonitorCommand monitor{{"Plant.y", "Loop/PID.u"}, 5};
    const MonitorBatch batch = SampleBatch();
    return {
        {"Hello", EncodeHello(hello),
         [=](const std::string& s) {
             HelloMessage read;
             return DecodeHello(s, read) && read.nProtocol == hello.nProtocol && read.sProgram == hello.sProgram;
         }},
        {"Status", EncodeStatus(status),
         [=](const std::string& s) {
             TargetStatus read;
             return DecodeStatus(s, read) && SameStatus(read, status);
         }},
        {"Write", EncodeWrite(write),
         [=](const std::string& s) {
             WriteCommand read;
             return DecodeWrite(s, read) && read.bStopFirst && read.bundle.sModel == write.bundle.sModel &&
                    read.bundle.vIncludes.size() == 2 && read.bundle.vIncludes[0].sName == "pid.inc" &&
                    read.bundle.vIncludes[0].sText == "x = 1;" && read.bundle.vIncludes[1].sName == "sub/empty.inc";
         }},
        {"Verify", EncodeVerify("abc123"),
         [](const std::string& s) {
             std::string sHash;
             return DecodeVerify(s, sHash) && sHash == "abc123";
         }},
        {"VerifyReply", EncodeVerifyReply(verified),
         [=](const std::string& s) {
             VerifyReply read;
             return DecodeVerifyReply(s, read) && read.bEqual && read.sStoredHash == verified.sStoredHash;
         }},
        {"Monitor", EncodeMonitor(monitor),
         [=](const std::string& s) {
             MonitorCommand read;
             return DecodeMonitor(s, read) && read.nEvery == 5 && read.vProbes == monitor.vProbes;
         }},
        {"MonitorData", EncodeMonitorData(batch, 2),
         [=](const std::string& s) {
             MonitorBatch read;
             return DecodeMonitorData(s, read) && SameBatch(read, batch);
         }},
        {"Reason", EncodeReason("busy"),
         [](const std::string& s) {
             std::string sReason;
             return DecodeReason(s, sReason) && sReason == "busy";
         }},
    };
}

TEST(TargetMessages, EachPayloadReadsBackAsWritten)
{
    for (const Codec& codec : AllCodecs()) {
        EXPECT_TRUE(codec.decodesSame(codec.sPayload)) << codec.pName;
    }
}

// A payload of n bytes is tried at every length from 0 to n-1 and at n+1 with a trailing zero
// byte; none may read back as the message, so each decoder must consume exactly its payload.
TEST(TargetMessages, EveryCutShortOrLengthenedPayloadIsRefused)
{
    for (const Codec& codec : AllCodecs()) {
        for (std::size_t nLength = 0; nLength < codec.sPayload.size(); ++nLength)
            EXPECT_FALSE(codec.decodesSame(codec.sPayload.substr(0, nLength))) << codec.pName << " cut to " << nLength;
        EXPECT_FALSE(codec.decodesSame(codec.sPayload + '\0')) << codec.pName << " with a trailing byte";
    }
}

// A payload whose stated lengths or values break a bound.
struct Malformed {
    const char* pName;
    std::function<void(MessageWriter&)> write;
    std::function<bool(const std::string&)> decode;
};

bool DecodesWrite(const std::string& s)
{
    WriteCommand command;
    return DecodeWrite(s, command);
}

bool DecodesMonitor(const std::string& s)
{
    MonitorCommand command;
    return DecodeMonitor(s, command);
}

bool DecodesBatch(const std::string& s)
{
    MonitorBatch batch;
    return DecodeMonitorData(s, batch);
}

TEST(TargetMessages, BoundsHoldWhenReading)
{
    const std::string sLongName(kMaxIncludeNameBytes + 1, 'n');
    const Malformed kCases[] = {
        {"write flag neither 0 nor 1", [](MessageWriter& w) { w.U8(2), w.Bytes("m"), w.U32(0); }, DecodesWrite},
        {"model over the loader's limit",
         [](MessageWriter& w) { w.U8(0), w.U32(static_cast<std::uint32_t>(kMaxModelBytes + 1)); }, DecodesWrite},
        {"more includes than a script may open",
         [](MessageWriter& w) { w.U8(0), w.Bytes("m"), w.U32(static_cast<std::uint32_t>(kMaxIncludes + 1)); },
         DecodesWrite},
        {"include name over its bound",
         [&](MessageWriter& w) { w.U8(0), w.Bytes("m"), w.U32(1), w.Bytes(sLongName), w.Bytes(""); }, DecodesWrite},
        {"include texts over their total",
         [](MessageWriter& w) {
             w.U8(0), w.Bytes("m"), w.U32(2);
             // Each text alone stays under kMaxIncludeTextBytes, but the two together exceed it by
             // one or two, so only the total bound is crossed.
             const std::string sHalf(kMaxIncludeTextBytes / 2 + 1, 'x');
             w.Bytes("a"), w.Bytes(sHalf), w.Bytes("b"), w.Bytes(sHalf);
         },
         DecodesWrite},
        {"monitor every 0th cycle", [](MessageWriter& w) { w.U32(0), w.U32(1), w.Bytes("A.x"); }, DecodesMonitor},
        {"more probes than the bound",
         [](MessageWriter& w) { w.U32(1), w.U32(static_cast<std::uint32_t>(kMaxProbes + 1)); }, DecodesMonitor},
        {"samples stated beyond the bytes",
         [](MessageWriter& w) { w.U64(0), w.U32(2), w.U32(1), w.U64(1), w.F64(0), w.F64(1); }, DecodesBatch},
        {"sample count overflowing the size",
         [](MessageWriter& w) { w.U64(0), w.U32(0xffffffffu), w.U32(0xffffffffu); }, DecodesBatch},
    };
    for (const Malformed& item : kCases) {
        MessageWriter writer;
        item.write(writer);
        EXPECT_FALSE(item.decode(writer.Payload())) << item.pName;
    }
}

TEST(TargetMessages, ReaderRefusesAStringLongerThanWhatIsLeftOrItsBound)
{
    MessageWriter writer;
    writer.Bytes("abcdef");
    std::string sRead = "kept";
    MessageReader overBound(writer.Payload());
    // The string holds six bytes but the bound allows five.
    EXPECT_FALSE(overBound.Bytes(sRead, 5));
    // A refused read leaves the destination as it was.
    EXPECT_EQ("kept", sRead);
    EXPECT_FALSE(overBound.AtEnd());

    // Cut to 8 bytes, so the stated length of six outruns what is left.
    std::string sShort = writer.Payload().substr(0, 8);
    MessageReader overLeft(sShort);
    EXPECT_FALSE(overLeft.Bytes(sRead, 100));
    std::uint8_t nByte = 0;
    // Once a read fails, the reader refuses every later read too.
    EXPECT_FALSE(overLeft.U8(nByte)) << "a failed reader reads nothing more";
}

TEST(TargetMessages, BundleAndMonitorProblemsAreSaidBeforeSending)
{
    NetworkBundle tooMany;
    tooMany.vIncludes.assign(kMaxIncludes + 1, IncludedText{"a.inc", ""});
    // The text names 1000, so it must agree with kMaxIncludes.
    EXPECT_EQ("the network includes more than 1000 files", BundleProblem(tooMany));
    NetworkBundle fine;
    fine.vIncludes.assign(kMaxIncludes, IncludedText{"a.inc", "x"});
    EXPECT_EQ("", BundleProblem(fine));
    EXPECT_EQ("a monitor samples every 1st cycle at the most", MonitorProblem({{"A.x"}, 0}));
    // No probes at an interval of 1 is accepted.
    EXPECT_EQ("", MonitorProblem({{}, 1}));
}

TEST(TargetMessages, AFullBatchFitsItsFrameAndOneMoreSampleDoesNot)
{
    // Zero, one, a hundred and the most values a sample may hold, each filled to
    // MonitorBatchCapacity samples.
    for (std::size_t nValues : {std::size_t{0}, std::size_t{1}, std::size_t{100}, kMaxProbes}) {
        MonitorBatch batch;
        batch.vSamples.assign(MonitorBatchCapacity(nValues), MonitorSample{1, 0.5, std::vector<double>(nValues)});
        EXPECT_TRUE(PayloadFits(static_cast<std::uint8_t>(MessageType::kMonitorData),
                                EncodeMonitorData(batch, nValues).size()))
            << nValues;
        // One more copy of the last sample must push the payload over what a kMonitorData frame
        // may carry.
        batch.vSamples.push_back(batch.vSamples.back());
        EXPECT_FALSE(PayloadFits(static_cast<std::uint8_t>(MessageType::kMonitorData),
                                 EncodeMonitorData(batch, nValues).size()))
            << nValues;
    }
}

}  // namespace
