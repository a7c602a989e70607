#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "target/MonitorSample.h"
#include "target/NetworkBundle.h"
#include "target/TargetStatus.h"

// The payloads of the target protocol's messages, encoded and decoded in one
// place. A decoder returns false for a payload that is short, long, or breaks
// a bound of TargetProtocol; it leaves no partial result to rely on.

// hello and its reply: each side's protocol version and program version.
struct HelloMessage {
    std::uint32_t nProtocol = 0;
    std::string sProgram;
};

// write: the network, and whether a running one is stopped first (otherwise
// writing while running is refused).
struct WriteCommand {
    NetworkBundle bundle;
    bool bStopFirst = false;
};

struct VerifyReply {
    bool bEqual = false;
    std::string sStoredHash;  // empty when the target holds no network
};

// monitor: the probes, in the path syntax of a run's --probe, sampled every
// nEvery-th cycle; no probes ends monitoring.
struct MonitorCommand {
    std::vector<std::string> vProbes;
    std::uint32_t nEvery = 1;
};

// A batch of samples, each with one value per probe, and how many samples
// were dropped since the batch before because the client did not keep up.
struct MonitorBatch {
    std::uint64_t nLost = 0;
    std::vector<MonitorSample> vSamples;
};

std::string EncodeHello(const HelloMessage& hello);
bool DecodeHello(const std::string& sPayload, HelloMessage& hello);

std::string EncodeStatus(const TargetStatus& status);
bool DecodeStatus(const std::string& sPayload, TargetStatus& status);

// Why a bundle cannot travel (too large, too many includes); empty when it
// can. EncodeWrite takes only a bundle without a problem.
std::string BundleProblem(const NetworkBundle& bundle);
std::string EncodeWrite(const WriteCommand& command);
bool DecodeWrite(const std::string& sPayload, WriteCommand& command);

std::string EncodeVerify(const std::string& sHash);
bool DecodeVerify(const std::string& sPayload, std::string& sHash);
std::string EncodeVerifyReply(const VerifyReply& reply);
bool DecodeVerifyReply(const std::string& sPayload, VerifyReply& reply);

// Why a monitor command cannot travel; empty when it can. EncodeMonitor
// takes only a command without a problem.
std::string MonitorProblem(const MonitorCommand& command);
std::string EncodeMonitor(const MonitorCommand& command);
bool DecodeMonitor(const std::string& sPayload, MonitorCommand& command);

// How many samples of nValues values one batch holds at most.
std::size_t MonitorBatchCapacity(std::size_t nValues);
// Every sample of the batch has nValues values, and the batch holds at most
// MonitorBatchCapacity(nValues) of them.
std::string EncodeMonitorData(const MonitorBatch& batch, std::size_t nValues);
bool DecodeMonitorData(const std::string& sPayload, MonitorBatch& batch);

// The reason of a refusal, during the handshake or of a command.
std::string EncodeReason(const std::string& sReason);
bool DecodeReason(const std::string& sPayload, std::string& sReason);
