/*
 * Turns each target protocol message's fields into a payload and back. MessageWriter appends the
 * fields in a fixed order and MessageReader takes them in that same order. Nothing in a payload
 * names its fields, so each Encode and Decode pair must list them identically. Decoders check
 * every bound and flag as they read and finish by requiring AtEnd. Texts a target produces are cut
 * with Bounded before encoding. The write and monitor commands are sent as given, so they must
 * first pass BundleProblem or MonitorProblem, whose checks match the bounds the decoders apply.
 */
#include "target/TargetMessages.h"

#include "target/MessageReader.h"
#include "target/MessageWriter.h"
#include "target/TargetProtocol.h"

using namespace TargetProtocol;

namespace {

// Texts a target makes itself (a compile report, a failure) are cut to their
// bound rather than refused.
std::string Bounded(const std::string& sText, std::size_t nMaxBytes) { return sText.substr(0, nMaxBytes); }

// Accepts only 0 and 1, the two bytes an encoded bool yields; a byte of 2 fails the decode rather
// than reading as true.
bool ReadFlag(MessageReader& reader, bool& bFlag)
{
    std::uint8_t nFlag = 0;
    if (!reader.U8(nFlag) || nFlag > 1) return false;
    bFlag = nFlag == 1;
    return true;
}

// A payload that is one length-prefixed text cut to nMaxBytes, shared by the verify and reason
// messages.
std::string EncodeText(const std::string& sText, std::size_t nMaxBytes)
{
    MessageWriter writer;
    writer.Bytes(Bounded(sText, nMaxBytes));
    return writer.Take();
}

// The text is the whole payload, so success needs the reader exactly at its end after reading it.
bool DecodeText(const std::string& sPayload, std::string& sText, std::size_t nMaxBytes)
{
    MessageReader reader(sPayload);
    reader.Bytes(sText, nMaxBytes);
    return reader.AtEnd();
}

// Bytes of one encoded sample of nValues values: cycle, time, values.
std::size_t SampleBytes(std::size_t nValues) { return 16 + 8 * nValues; }

}  // namespace

// The protocol number comes first and then the program text cut to kMaxVersionBytes; DecodeHello
// reads them in this order.
std::string EncodeHello(const HelloMessage& hello)
{
    MessageWriter writer;
    writer.U32(hello.nProtocol);
    writer.Bytes(Bounded(hello.sProgram, kMaxVersionBytes));
    return writer.Take();
}

bool DecodeHello(const std::string& sPayload, HelloMessage& hello)
{
    MessageReader reader(sPayload);
    reader.U32(hello.nProtocol);
    reader.Bytes(hello.sProgram, kMaxVersionBytes);
    return reader.AtEnd();
}

std::string EncodeStatus(const TargetStatus& status)
{
    MessageWriter writer;
    // This field order is the layout, so DecodeStatus must read the same sequence. kStatusPayload
    // counts its 13 eight-byte numbers: the cycle, eight doubles, the overruns and three I/O
    // counts.
    writer.U8(status.nState);
    writer.Bytes(Bounded(status.sHash, kMaxHashBytes));
    writer.U64(status.nCycle);
    for (double dValue : {status.dTime, status.dStep, status.dLatenessP50, status.dLatenessP99, status.dLatenessMax,
                          status.dExecP50, status.dExecP99, status.dExecMax})
        writer.F64(dValue);
    writer.U64(status.nOverruns);
    writer.U8(status.bRealTime);
    writer.Bytes(Bounded(status.sRealTime, kMaxStatusTextBytes));
    writer.U8(status.bNative);
    for (std::uint64_t nCount : {status.nIoReceived, status.nIoSent, status.nIoDropped}) writer.U64(nCount);
    writer.Bytes(Bounded(status.sFailure, kMaxStatusTextBytes));
    return writer.Take();
}

bool DecodeStatus(const std::string& sPayload, TargetStatus& status)
{
    MessageReader reader(sPayload);
    std::uint8_t nState = 0;
    // The byte is checked against the last enumerator before the cast, so nState only holds EMPTY
    // through FAILED; a byte of 4 fails.
    if (!reader.U8(nState) || nState > TargetStatus::FAILED) return false;
    status.nState = static_cast<TargetStatus::State>(nState);
    reader.Bytes(status.sHash, kMaxHashBytes);
    reader.U64(status.nCycle);
    for (double* pValue : {&status.dTime, &status.dStep, &status.dLatenessP50, &status.dLatenessP99,
                           &status.dLatenessMax, &status.dExecP50, &status.dExecP99, &status.dExecMax})
        reader.F64(*pValue);
    reader.U64(status.nOverruns);
    // A flag byte other than 0 or 1 ends the decode at once rather than being read as a bool.
    if (!ReadFlag(reader, status.bRealTime)) return false;
    reader.Bytes(status.sRealTime, kMaxStatusTextBytes);
    if (!ReadFlag(reader, status.bNative)) return false;
    for (std::uint64_t* pCount : {&status.nIoReceived, &status.nIoSent, &status.nIoDropped}) reader.U64(*pCount);
    reader.Bytes(status.sFailure, kMaxStatusTextBytes);
    return reader.AtEnd();
}

std::string BundleProblem(const NetworkBundle& bundle)
{
    // Checks the same bounds DecodeWrite applies, so a bundle with an empty answer decodes on the
    // target.
    if (bundle.sModel.size() > kMaxModelBytes)
        return "the model is larger than a target accepts (" + std::to_string(kMaxModelBytes) + " bytes)";
    if (bundle.vIncludes.size() > kMaxIncludes)
        return "the network includes more than " + std::to_string(kMaxIncludes) + " files";
    std::size_t nTextBytes = 0;
    for (const IncludedText& include : bundle.vIncludes) {
        if (include.sName.size() > kMaxIncludeNameBytes)
            return "an included file's name is longer than " + std::to_string(kMaxIncludeNameBytes) + " bytes";
        // Names are bounded one by one, but texts only in sum: includes of 10, 20 and 30 bytes
        // count as 60 against kMaxIncludeTextBytes.
        nTextBytes += include.sText.size();
    }
    if (nTextBytes > kMaxIncludeTextBytes)
        return "the included files are larger than " + std::to_string(kMaxIncludeTextBytes) + " bytes together";
    return "";
}

std::string EncodeWrite(const WriteCommand& command)
{
    MessageWriter writer;
    writer.U8(command.bStopFirst);
    // Nothing is cut here, unlike the status texts; an oversize model would only fail at the
    // decoder, which is why the bundle must pass BundleProblem first.
    writer.Bytes(command.bundle.sModel);
    writer.U32(static_cast<std::uint32_t>(command.bundle.vIncludes.size()));
    for (const IncludedText& include : command.bundle.vIncludes) {
        writer.Bytes(include.sName);
        writer.Bytes(include.sText);
    }
    return writer.Take();
}

bool DecodeWrite(const std::string& sPayload, WriteCommand& command)
{
    MessageReader reader(sPayload);
    if (!ReadFlag(reader, command.bStopFirst)) return false;
    std::uint32_t nIncludes = 0;
    // The stated count is checked before vIncludes is sized, so a large count is refused before
    // anything is allocated for it.
    if (!reader.Bytes(command.bundle.sModel, kMaxModelBytes) || !reader.U32(nIncludes) || nIncludes > kMaxIncludes)
        return false;
    command.bundle.vIncludes.assign(nIncludes, IncludedText{});
    // Each text's bound is what the earlier texts left. With a bound of 100, a first text of 70
    // leaves 30 for the rest, so together the texts stay within kMaxIncludeTextBytes.
    std::size_t nTextLeft = kMaxIncludeTextBytes;
    for (IncludedText& include : command.bundle.vIncludes) {
        if (!reader.Bytes(include.sName, kMaxIncludeNameBytes) || !reader.Bytes(include.sText, nTextLeft))
            return false;
        nTextLeft -= include.sText.size();
    }
    return reader.AtEnd();
}

std::string EncodeVerify(const std::string& sHash) { return EncodeText(sHash, kMaxHashBytes); }

bool DecodeVerify(const std::string& sPayload, std::string& sHash) { return DecodeText(sPayload, sHash, kMaxHashBytes); }

std::string EncodeVerifyReply(const VerifyReply& reply)
{
    MessageWriter writer;
    writer.U8(reply.bEqual);
    writer.Bytes(Bounded(reply.sStoredHash, kMaxHashBytes));
    return writer.Take();
}

bool DecodeVerifyReply(const std::string& sPayload, VerifyReply& reply)
{
    MessageReader reader(sPayload);
    if (!ReadFlag(reader, reply.bEqual)) return false;
    reader.Bytes(reply.sStoredHash, kMaxHashBytes);
    return reader.AtEnd();
}

std::string MonitorProblem(const MonitorCommand& command)
{
    // An nEvery of 0 is refused both here and by DecodeMonitor; 1 samples every cycle.
    if (command.nEvery == 0) return "a monitor samples every 1st cycle at the most";
    if (command.vProbes.size() > kMaxProbes)
        return "a monitor takes at most " + std::to_string(kMaxProbes) + " probes";
    for (const std::string& sProbe : command.vProbes)
        if (sProbe.size() > kMaxProbePathBytes)
            return "a probe path is longer than " + std::to_string(kMaxProbePathBytes) + " bytes";
    return "";
}

std::string EncodeMonitor(const MonitorCommand& command)
{
    MessageWriter writer;
    writer.U32(command.nEvery);
    writer.U32(static_cast<std::uint32_t>(command.vProbes.size()));
    for (const std::string& sProbe : command.vProbes) writer.Bytes(sProbe);
    return writer.Take();
}

bool DecodeMonitor(const std::string& sPayload, MonitorCommand& command)
{
    MessageReader reader(sPayload);
    std::uint32_t nProbes = 0;
    if (!reader.U32(command.nEvery) || command.nEvery == 0 || !reader.U32(nProbes) || nProbes > kMaxProbes)
        return false;
    command.vProbes.assign(nProbes, std::string());
    for (std::string& sProbe : command.vProbes)
        if (!reader.Bytes(sProbe, kMaxProbePathBytes)) return false;
    return reader.AtEnd();
}

// The 16 bytes are the batch header: nLost and the two u32 counts. For 2 values a sample takes 32
// bytes, giving (4194304 - 16) / 32 = 131071 samples. A sample with no values still takes 16
// bytes, so the divisor is never zero.
std::size_t MonitorBatchCapacity(std::size_t nValues) { return (kMaxMonitorBytes - 16) / SampleBytes(nValues); }

std::string EncodeMonitorData(const MonitorBatch& batch, std::size_t nValues)
{
    MessageWriter writer;
    writer.U64(batch.nLost);
    // nValues is sent on its own so the decoder can size samples even for an empty batch. Every
    // sample must hold exactly that many values, or the decoder's byte check fails.
    writer.U32(static_cast<std::uint32_t>(batch.vSamples.size()));
    writer.U32(static_cast<std::uint32_t>(nValues));
    for (const MonitorSample& sample : batch.vSamples) {
        writer.U64(sample.nCycle);
        writer.F64(sample.dTime);
        for (double dValue : sample.vValues) writer.F64(dValue);
    }
    return writer.Take();
}

bool DecodeMonitorData(const std::string& sPayload, MonitorBatch& batch)
{
    MessageReader reader(sPayload);
    std::uint32_t nSamples = 0, nValues = 0;
    // nValues is capped at kMaxProbes before it is used to size a sample.
    if (!reader.U64(batch.nLost) || !reader.U32(nSamples) || !reader.U32(nValues) || nValues > kMaxProbes)
        return false;
    // The stated counts must account for exactly the bytes that follow.
    if (reader.Left() != std::uint64_t{nSamples} * SampleBytes(nValues)) return false;
    // The byte count was checked first, so the vector is sized only for samples whose bytes are
    // present. The product is taken in 64 bits, so a large nSamples cannot wrap.
    batch.vSamples.assign(nSamples, MonitorSample{});
    for (MonitorSample& sample : batch.vSamples) {
        reader.U64(sample.nCycle);
        reader.F64(sample.dTime);
        sample.vValues.assign(nValues, 0.0);
        for (double& dValue : sample.vValues) reader.F64(dValue);
    }
    return reader.AtEnd();
}

// A reason such as a compile report is cut to kMaxReasonBytes rather than refused.
std::string EncodeReason(const std::string& sReason) { return EncodeText(sReason, kMaxReasonBytes); }

bool DecodeReason(const std::string& sPayload, std::string& sReason)
{
    return DecodeText(sPayload, sReason, kMaxReasonBytes);
}
