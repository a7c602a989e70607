// corvane-sim target ADDR:PORT [--key FILE] COMMAND: a client of a
// corvane-target, one command per call.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Arguments.h"
#include "Commands.h"
#include "model/CModelDoc.h"
#include "model/NumberText.h"
#include "Network.h"
#include "TargetAddress.h"
#include "TargetMonitor.h"
#include "target/NetworkHash.h"
#include "target/TargetClient.h"
#include "target/TargetKey.h"
#include "target/TargetMessages.h"

namespace {

using namespace std::chrono_literals;

// The timeout that Connect below hands to TargetClient::Connect.
constexpr auto kConnectTimeout = 10s;
const char kCommandList[] = "give status, write, verify, erase, start, stop or monitor";

// Filled by parsing and ReadNetwork before anything connects, then only read by the run functions.
// pModel points into argv.
struct TargetRequest {
    TargetAddress address;
    std::string sKeyFile;
    const char* pModel = nullptr;  // write and verify
    bool bStopFirst = false;       // write --stop
    MonitorOptions monitor;
    NetworkBundle bundle;  // the model's, read before connecting
    std::string sHash;     // the bundle's, for verify
};

// Prints the reason on stderr with the command's prefix and passes the status through, so a caller
// can return Said(...) in one step.
int Said(const std::string& sWhy, int nStatus)
{
    std::fprintf(stderr, "corvane-sim target: %s\n", sWhy.c_str());
    return nStatus;
}

int UsageError(const std::string& sWhy) { return Said(sWhy, kExitUsage); }

// The parse step of commands that take nothing after their name. An empty tail gives kExitOk, and
// otherwise the first extra word is named.
int NoArguments(int argc, char** argv, TargetRequest&)
{
    return argc == 0 ? kExitOk : UsageError(std::string("unexpected argument '") + argv[0] + "'");
}

int ParseModel(int argc, char** argv, TargetRequest& request)
{
    if (argc < 1) return UsageError("missing MODEL.crv");
    // Any word starting with '-' is refused as an option, never taken as a file name.
    if (argv[0][0] == '-') return UsageError(std::string("unknown option '") + argv[0] + "'");
    request.pModel = argv[0];
    return NoArguments(argc - 1, argv + 1, request);
}

// MODEL.crv and --stop in either order.
int ParseWrite(int argc, char** argv, TargetRequest& request)
{
    // --stop is pulled out wherever it stands, and the rest must be exactly the model. So "write
    // --stop m.crv" and "write m.crv --stop" both work, and a repeated --stop changes nothing.
    std::vector<char*> vRest;
    for (int i = 0; i < argc; i++) {
        if (std::strcmp(argv[i], "--stop") == 0) request.bStopFirst = true;
        else vRest.push_back(argv[i]);
    }
    return ParseModel(static_cast<int>(vRest.size()), vRest.data(), request);
}

// Gives kExitOk with the number in nValue when pValue is a whole number from 1 to nMax. Otherwise
// it gives a usage error that names the range.
int ParseWhole(const char* pOption, const char* pValue, long long nMax, long long& nValue)
{
    if (ParseCount(pValue, nValue) && nValue >= 1 && nValue <= nMax) return kExitOk;
    // For --every this reads "from 1 to 4294967295"; for --count, with nMax INT64_MAX, it reads
    // "above zero".
    const std::string sRange = nMax == INT64_MAX ? "above zero" : "from 1 to " + std::to_string(nMax);
    return UsageError(std::string("bad ") + pOption + " '" + pValue + "': give a whole number " + sRange);
}

int ParseMonitorOption(const char* pOption, const char* pValue, MonitorOptions& monitor)
{
    if (std::strcmp(pOption, "--probe") == 0) {
        // Each --probe adds a column in the order given. A repeated --csv, --count or --every
        // keeps the last value.
        monitor.vProbes.push_back(pValue);
        return kExitOk;
    }
    if (std::strcmp(pOption, "--csv") == 0) {
        monitor.sCsv = pValue;
        return kExitOk;
    }
    if (std::strcmp(pOption, "--count") == 0) return ParseWhole(pOption, pValue, INT64_MAX, monitor.nCount);
    if (std::strcmp(pOption, "--every") == 0) {
        long long nEvery = 0;
        // Parsed into a long long and narrowed only after the range check, so the cast cannot
        // wrap.
        if (int nStatus = ParseWhole(pOption, pValue, UINT32_MAX, nEvery)) return nStatus;
        monitor.nEvery = static_cast<std::uint32_t>(nEvery);
        return kExitOk;
    }
    return UsageError(std::string("unknown option '") + pOption + "' of monitor");
}

int ParseMonitor(int argc, char** argv, TargetRequest& request)
{
    // Options come strictly in pairs, so "--probe a --csv" fails at the unpaired --csv.
    for (int i = 0; i < argc; i += 2) {
        if (i + 1 >= argc) return UsageError(std::string("missing value after '") + argv[i] + "'");
        if (int nStatus = ParseMonitorOption(argv[i], argv[i + 1], request.monitor)) return nStatus;
    }
    if (request.monitor.vProbes.empty()) return UsageError("monitor needs at least one --probe PATH");
    return kExitOk;
}

void PrintMicroseconds(const char* pWhat, double dP50, double dP99, double dMax)
{
    // Values arrive in seconds: 0.0000123 prints as 12.3 µs.
    std::printf("%s: p50 %.1f µs, p99 %.1f µs, max %.1f µs\n", pWhat, dP50 * 1e6, dP99 * 1e6, dMax * 1e6);
}

void PrintSeconds(const char* pWhat, double dSeconds)
{
    std::string sValue;
    AppendShortest(sValue, dSeconds);
    std::printf("%s: %s s\n", pWhat, sValue.c_str());
}

const char* StateName(TargetStatus::State nState)
{
    static const char* const kNames[] = {"empty (no network)", "stopped", "running", "failed"};
    // Any state above FAILED prints "unknown" instead of reading past the table.
    return nState <= TargetStatus::FAILED ? kNames[nState] : "unknown";
}

void PrintRealTime(const TargetStatus& status)
{
    const char* pGranted = status.bRealTime ? "granted" : "not granted";
    if (status.sRealTime.empty()) std::printf("real-time: %s\n", pGranted);
    else std::printf("real-time: %s: %s\n", pGranted, status.sRealTime.c_str());
}

void PrintStatus(const TargetStatus& status)
{
    std::printf("state: %s\n", StateName(status.nState));
    std::printf("network: %s\n", status.sHash.empty() ? "none" : status.sHash.c_str());
    std::printf("cycle: %llu\n", static_cast<unsigned long long>(status.nCycle));
    PrintSeconds("time", status.dTime);
    PrintSeconds("step", status.dStep);
    PrintMicroseconds("lateness", status.dLatenessP50, status.dLatenessP99, status.dLatenessMax);
    PrintMicroseconds("execution", status.dExecP50, status.dExecP99, status.dExecMax);
    std::printf("overruns: %llu\n", static_cast<unsigned long long>(status.nOverruns));
    PrintRealTime(status);
    std::printf("runs as: %s\n", status.bNative ? "compiled C (native)" : "engine");
    std::printf("I/O datagrams: received %llu, sent %llu, dropped %llu\n",
                static_cast<unsigned long long>(status.nIoReceived), static_cast<unsigned long long>(status.nIoSent),
                static_cast<unsigned long long>(status.nIoDropped));
    if (!status.sFailure.empty()) std::printf("failure: %s\n", status.sFailure.c_str());
}

// Status fills the struct from the target. A non-empty reason means a target error, and nothing is
// printed.
int RunStatus(TargetClient& client, const TargetRequest&)
{
    TargetStatus status;
    if (std::string sWhy = client.Status(status); !sWhy.empty()) return TargetFailed(sWhy);
    PrintStatus(status);
    return kExitOk;
}

int RunWrite(TargetClient& client, const TargetRequest& request)
{
    std::string sWhy = client.Write(request.bundle, request.bStopFirst);
    return sWhy.empty() ? kExitOk : TargetFailed(sWhy);
}

int RunVerify(TargetClient& client, const TargetRequest& request)
{
    bool bEqual = false;
    std::string sStoredHash;
    if (std::string sWhy = client.Verify(request.sHash, bEqual, sStoredHash); !sWhy.empty()) return TargetFailed(sWhy);
    if (bEqual) std::printf("same network\n");
    else if (sStoredHash.empty()) std::printf("the target holds no network\n");
    else std::printf("the target holds another network (%s)\n", sStoredHash.c_str());
    // The three outcomes all exit kExitDiffers unless the hashes match. An empty stored hash means
    // the target holds nothing.
    return bEqual ? kExitOk : kExitDiffers;
}

// Calls a client method that takes no arguments through a member pointer. An empty reason is
// success, and any other reason is a target error.
int RunSimple(std::string (TargetClient::*pCommand)(), TargetClient& client)
{
    std::string sWhy = (client.*pCommand)();
    return sWhy.empty() ? kExitOk : TargetFailed(sWhy);
}

int RunErase(TargetClient& client, const TargetRequest&) { return RunSimple(&TargetClient::Erase, client); }
int RunStart(TargetClient& client, const TargetRequest&) { return RunSimple(&TargetClient::Start, client); }
int RunStop(TargetClient& client, const TargetRequest&) { return RunSimple(&TargetClient::Stop, client); }

int RunMonitor(TargetClient& client, const TargetRequest& request)
{
    return TargetMonitor(client, request.monitor).Run();
}

// pParse checks the words after the command name and fills the request before any connection. pRun
// then works on the connected client.
struct TargetCommand {
    const char* pName;
    int (*pParse)(int argc, char** argv, TargetRequest& request);
    int (*pRun)(TargetClient& client, const TargetRequest& request);
};

// A new command needs a row here and its name in kCommandList.
const TargetCommand kCommands[] = {
    {"status", NoArguments, RunStatus},
    {"write", ParseWrite, RunWrite},
    {"verify", ParseModel, RunVerify},
    {"erase", NoArguments, RunErase},
    {"start", NoArguments, RunStart},
    {"stop", NoArguments, RunStop},
    {"monitor", ParseMonitor, RunMonitor},
};

const TargetCommand* FindCommand(const char* pName)
{
    for (const TargetCommand& command : kCommands)
        if (std::strcmp(pName, command.pName) == 0) return &command;
    return nullptr;
}

// The order is fixed: address, then an optional --key right after it, then the command, then the
// command's own words. A --key placed after the command goes to that command's parser, so "status
// --key k" is refused.
int ParseRequest(int argc, char** argv, TargetRequest& request, const TargetCommand*& pCommand)
{
    if (argc < 1) return UsageError("missing ADDR:PORT");
    std::string sWhy;
    if (!ParseTargetAddress(argv[0], request.address, sWhy))
        return UsageError(std::string("bad address '") + argv[0] + "': " + sWhy);
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "--key") == 0) {
        if (i + 1 >= argc) return UsageError("missing value after '--key'");
        request.sKeyFile = argv[i + 1];
        i += 2;
    }
    if (i >= argc) return UsageError(std::string("missing command: ") + kCommandList);
    pCommand = FindCommand(argv[i]);
    // An unknown word starting with '-' is reported as an option, for example a second --key.
    if (pCommand == nullptr && argv[i][0] == '-') return UsageError(std::string("unknown option '") + argv[i] + "'");
    if (pCommand == nullptr) return UsageError(std::string("unknown command '") + argv[i] + "': " + kCommandList);
    // The default key path is looked up only once the command is known, so a bad command is
    // reported ahead of a missing HOME.
    if (request.sKeyFile.empty() && !DefaultKeyFile(request.sKeyFile, sWhy)) return UsageError(sWhy);
    return pCommand->pParse(argc - i - 1, argv + i + 1, request);
}

// The model as run would take it: a file that cannot be read or loaded, or
// a network that does not compile or check, is said as run says it.
int ReadNetwork(TargetRequest& request)
{
    // Runs before connecting, so a model that cannot load or compile ends the command without
    // touching the target.
    CModelDoc doc;
    if (!LoadNetwork(request.pModel, doc)) return kExitLoadError;
    if (!CompileAndCheck(doc)) return kExitCompileError;
    std::string sWhy;
    // The bundle to send is read from the file after the checks. Its hash is what verify compares.
    if (!ReadBundle(request.pModel, request.bundle, sWhy) || !BundleHash(request.bundle, request.sHash, sWhy))
        return Said(sWhy, kExitLoadError);
    // An empty reason means the bundle is fine. Otherwise the reason is prefixed with the model
    // path.
    sWhy = BundleProblem(request.bundle);
    return sWhy.empty() ? kExitOk : Said("'" + std::string(request.pModel) + "': " + sWhy, kExitLoadError);
}

int Connect(TargetClient& client, const TargetRequest& request)
{
    TargetKey key;
    // A key that cannot be loaded is a load error, not a target error.
    if (std::string sWhy = key.Load(request.sKeyFile); !sWhy.empty()) return Said(sWhy, kExitLoadError);
    std::string sWhy = client.Connect(request.address.sHost, request.address.nPort, key, kConnectTimeout);
    return sWhy.empty() ? kExitOk : TargetFailed(sWhy);
}

}  // namespace

// Also used by TargetMonitor for its target failures.
int TargetFailed(const std::string& sWhy) { return Said(sWhy, kExitTargetError); }

int RunTargetCommand(int argc, char** argv)
{
    TargetRequest request;
    const TargetCommand* pCommand = nullptr;
    if (int nStatus = ParseRequest(argc, argv, request, pCommand)) return nStatus;
    // Only write and verify set pModel, so only they read and check a model.
    if (request.pModel != nullptr)
        if (int nStatus = ReadNetwork(request)) return nStatus;
    TargetClient client;
    if (int nStatus = Connect(client, request)) return nStatus;
    // Disconnect follows any result of the command. A failed Connect returns before this point.
    const int nStatus = pCommand->pRun(client, request);
    client.Disconnect();
    return nStatus;
}
