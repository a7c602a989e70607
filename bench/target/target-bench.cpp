// A client that times a running target for scripts/bench-target.
// usage: target-bench PORT KEY-FILE MODEL SECONDS PID [PROBE...]
// Writes the model to the target on loopback PORT, starts it, and after
// SECONDS prints the target's lateness, execution time, overruns and what
// real-time scheduling it was granted, and the CPU seconds the target's
// process PID used meanwhile. With probes it monitors them every cycle
// meanwhile and counts the samples that came against the cycles that ran.
// Stops the network at the end. One "name values" line per figure.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Arguments.h"
#include "target/NetworkBundle.h"
#include "target/TargetClient.h"
#include "target/TargetKey.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 64;
// The monitor's last samples may trail the status by a few of the target's
// sending slices.
constexpr auto kTailWait = 10s;

struct Arguments {
    std::uint16_t nPort = 0;
    std::string sKeyFile, sModel;
    double dSeconds = 0;
    long long nPid = 0;
    std::vector<std::string> vProbes;
};

// The cycles of the samples a monitor received, in the order they came, and
// the samples the target said were lost.
struct MonitorCount {
    std::vector<std::uint64_t> vCycles;
    std::uint64_t nReportedLost = 0;
};

bool ParseArguments(int argc, char** argv, Arguments& args, std::string& sWhy)
{
    if (argc < 6) {
        sWhy = "usage: target-bench PORT KEY-FILE MODEL SECONDS PID [PROBE...]";
        return false;
    }
    long long nPort = 0;
    if (!ParseCount(argv[1], nPort) || nPort < 1 || nPort > 65535) sWhy = std::string("bad port '") + argv[1] + "'";
    else if (!ParseDuration(argv[4], args.dSeconds)) sWhy = std::string("bad seconds '") + argv[4] + "'";
    else if (!ParseCount(argv[5], args.nPid) || args.nPid < 1) sWhy = std::string("bad pid '") + argv[5] + "'";
    args.nPort = static_cast<std::uint16_t>(nPort);
    args.sKeyFile = argv[2];
    args.sModel = argv[3];
    args.vProbes.assign(argv + 6, argv + argc);
    return sWhy.empty();
}

// User and system seconds of the process so far, from its stat line: the
// fields after the command's closing parenthesis, utime and stime being the
// 12th and 13th of them.
bool ProcessCpuSeconds(long long nPid, double& dSeconds, std::string& sWhy)
{
    const std::string sPath = "/proc/" + std::to_string(nPid) + "/stat";
    std::ifstream file(sPath);
    std::string sLine;
    std::getline(file, sLine);
    const std::size_t nEnd = sLine.rfind(')');
    std::istringstream fields(nEnd == std::string::npos ? std::string() : sLine.substr(nEnd + 1));
    std::string sSkip;
    for (int i = 0; i < 11; i++) fields >> sSkip;
    unsigned long long nUser = 0, nSystem = 0;
    if (!(fields >> nUser >> nSystem)) {
        sWhy = "cannot read the CPU time of process " + std::to_string(nPid) + " from " + sPath;
        return false;
    }
    dSeconds = static_cast<double>(nUser + nSystem) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return true;
}

std::string Prepare(TargetClient& client, const Arguments& args)
{
    TargetKey key;
    if (std::string sWhy = key.Load(args.sKeyFile); !sWhy.empty()) return sWhy;
    NetworkBundle bundle;
    std::string sWhy;
    if (!ReadBundle(args.sModel, bundle, sWhy)) return args.sModel + ": " + sWhy;
    sWhy = client.Connect("127.0.0.1", args.nPort, key, 10s);
    if (sWhy.empty()) sWhy = client.Write(bundle, true);
    if (sWhy.empty()) sWhy = client.Start();
    if (sWhy.empty() && !args.vProbes.empty()) sWhy = client.Monitor(args.vProbes, 1);
    return sWhy;
}

void Count(const MonitorBatch& batch, MonitorCount& count)
{
    count.nReportedLost += batch.nLost;
    for (const MonitorSample& sample : batch.vSamples) count.vCycles.push_back(sample.nCycle);
}

// Counts the samples that come until the deadline or until the sample of
// cycle nBefore - 1 came, whichever is first.
std::string Receive(TargetClient& client, Clock::time_point deadline, std::uint64_t nBefore, MonitorCount& count)
{
    while (Clock::now() < deadline && (count.vCycles.empty() || count.vCycles.back() + 1 < nBefore)) {
        MonitorBatch batch;
        if (std::string sWhy = client.NextSamples(batch, 100ms); !sWhy.empty()) return sWhy;
        Count(batch, count);
    }
    return "";
}

std::string Micros(double dLow, double dHigh, double dMax)
{
    char aText[96];
    std::snprintf(aText, sizeof aText, "%.1f %.1f %.1f", dLow * 1e6, dHigh * 1e6, dMax * 1e6);
    return aText;
}

void PrintStatus(const TargetStatus& status, double dCpu)
{
    std::printf("cycles %llu\n", static_cast<unsigned long long>(status.nCycle));
    std::printf("lateness_us %s\n", Micros(status.dLatenessP50, status.dLatenessP99, status.dLatenessMax).c_str());
    std::printf("execution_us %s\n", Micros(status.dExecP50, status.dExecP99, status.dExecMax).c_str());
    std::printf("overruns %llu\n", static_cast<unsigned long long>(status.nOverruns));
    std::printf("realtime %s\n", status.sRealTime.c_str());
    std::printf("cpu_s %.3f\n", dCpu);
}

// Every cycle from the first sample's to the status's last should have come
// once, in order.
void PrintMonitor(const MonitorCount& count, std::uint64_t nCycles)
{
    const std::uint64_t nFirst = count.vCycles.front();
    std::uint64_t nOutOfOrder = 0;
    for (std::size_t i = 1; i < count.vCycles.size(); i++) nOutOfOrder += count.vCycles[i] != count.vCycles[i - 1] + 1;
    std::vector<std::uint64_t> vDistinct = count.vCycles;
    std::sort(vDistinct.begin(), vDistinct.end());
    vDistinct.erase(std::unique(vDistinct.begin(), vDistinct.end()), vDistinct.end());
    const auto nReceived = static_cast<std::uint64_t>(
        std::lower_bound(vDistinct.begin(), vDistinct.end(), nCycles) - vDistinct.begin());
    const std::uint64_t nExpected = nCycles - nFirst;
    std::printf("samples %llu expected %llu lost %llu reported_lost %llu out_of_order %llu\n",
                static_cast<unsigned long long>(nReceived), static_cast<unsigned long long>(nExpected),
                static_cast<unsigned long long>(nExpected - nReceived),
                static_cast<unsigned long long>(count.nReportedLost), static_cast<unsigned long long>(nOutOfOrder));
}

// Runs the window: the CPU time across it, the status at its end, and with
// a monitor every sample up to that status's cycle.
std::string Measure(TargetClient& client, const Arguments& args)
{
    const bool bMonitor = !args.vProbes.empty();
    double dCpuBefore = 0, dCpuAfter = 0;
    std::string sWhy;
    if (!ProcessCpuSeconds(args.nPid, dCpuBefore, sWhy)) return sWhy;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(args.dSeconds));
    MonitorCount count;
    if (bMonitor) sWhy = Receive(client, deadline, UINT64_MAX, count);
    else std::this_thread::sleep_until(deadline);
    if (!sWhy.empty()) return sWhy;
    if (!ProcessCpuSeconds(args.nPid, dCpuAfter, sWhy)) return sWhy;
    TargetStatus status;
    if (sWhy = client.Status(status); !sWhy.empty()) return sWhy;
    if (status.nState != TargetStatus::RUNNING) return "the network stopped running: " + status.sFailure;
    if (bMonitor) {
        sWhy = Receive(client, Clock::now() + kTailWait, status.nCycle, count);
        if (!sWhy.empty()) return sWhy;
        if (count.vCycles.empty() || count.vCycles.front() >= status.nCycle) return "no monitor sample came";
    }
    PrintStatus(status, dCpuAfter - dCpuBefore);
    if (bMonitor) PrintMonitor(count, status.nCycle);
    return client.Stop();
}

}  // namespace

int main(int argc, char** argv)
{
    Arguments args;
    std::string sWhy;
    if (!ParseArguments(argc, argv, args, sWhy)) {
        std::fprintf(stderr, "target-bench: %s\n", sWhy.c_str());
        return kExitUsage;
    }
    TargetClient client;
    sWhy = Prepare(client, args);
    if (sWhy.empty()) sWhy = Measure(client, args);
    if (sWhy.empty()) return 0;
    std::fprintf(stderr, "target-bench: %s\n", sWhy.c_str());
    return kExitFailure;
}
