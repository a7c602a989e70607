// corvane-target: holds one network in its state folder and runs it paced
// in real time. The command server that writes, starts and monitors
// networks for clients goes where ServeUntilSignal waits now.
#include <signal.h>

#include <cstdio>
#include <istream>
#include <sstream>
#include <string>

#include "IoChannel.h"
#include "PacedRun.h"
#include "StoredNetwork.h"
#include "TargetOptions.h"
#include "model/CModelDoc.h"
#include "model/CoreHooks.h"
#include "model/NumberText.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 64;

int Refuse(const std::string& sWhy, int nStatus)
{
    std::fprintf(stderr, "corvane-target: %s\n", sWhy.c_str());
    return nStatus;
}

// The stored model as a document ready to run. Its includes are read as a
// desktop run reads them until networks are loaded from their bundles.
bool PrepareNetwork(const NetworkBundle& bundle, CModelDoc& doc, std::string& sWhy)
{
    std::istringstream model(bundle.sModel);
    const FileResult loaded = doc.Load(&model);
    if (!loaded.Ok()) {
        sWhy = "the stored network does not load: " + loaded.sWhy;
        return false;
    }
    if (doc.Prepare() == CModelDoc::Failed::kNone) return true;
    sWhy = "the stored network does not compile or check";
    return false;
}

std::string Shortest(double dValue)
{
    std::string sText;
    AppendShortest(sText, dValue);
    return sText;
}

void PrintStatus(const TargetStatus& status)
{
    static const char* const kStates[] = {"empty", "stopped", "running", "failed"};
    std::printf("state %s, cycle %llu, time %s s, overruns %llu\n", kStates[status.nState],
                static_cast<unsigned long long>(status.nCycle), Shortest(status.dTime).c_str(),
                static_cast<unsigned long long>(status.nOverruns));
    std::printf("lateness p50 %s s, p99 %s s, max %s s\n", Shortest(status.dLatenessP50).c_str(),
                Shortest(status.dLatenessP99).c_str(), Shortest(status.dLatenessMax).c_str());
    std::printf("execution p50 %s s, p99 %s s, max %s s\n", Shortest(status.dExecP50).c_str(),
                Shortest(status.dExecP99).c_str(), Shortest(status.dExecMax).c_str());
    std::printf("real time: %s\n", status.sRealTime.c_str());
    std::printf("I/O received %llu, sent %llu, dropped %llu\n", static_cast<unsigned long long>(status.nIoReceived),
                static_cast<unsigned long long>(status.nIoSent), static_cast<unsigned long long>(status.nIoDropped));
    if (!status.sFailure.empty()) std::printf("failure: %s\n", status.sFailure.c_str());
}

// Blocked in every thread, so that only the wait below takes them.
sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int nSignal : {SIGINT, SIGTERM}) sigaddset(&signals, nSignal);
    return signals;
}

void WaitForStopSignal(const sigset_t& signals)
{
    int nSignal = 0;
    sigwait(&signals, &nSignal);
}

int RunStored(const TargetOptions& options, const NetworkBundle& bundle, const std::string& sHash,
              const sigset_t& signals)
{
    CModelDoc doc;
    std::string sWhy;
    if (!PrepareNetwork(bundle, doc, sWhy)) return Refuse(sWhy, kExitFailure);
    IoChannel io;
    PacedRunOptions runOptions;
    runOptions.bRealTime = options.bRealTime;
    runOptions.nPriority = options.nPriority;
    runOptions.dCycleLimit = options.dCycleLimit;
    runOptions.bNative = options.bNative;
    if (options.bIo) {
        if (!io.Open(options.ioListen, options.ioPeer, sWhy)) return Refuse(sWhy, kExitFailure);
        runOptions.pIo = &io;
    }
    PacedRun run(doc, runOptions);
    if (!run.Prepare(sWhy) || !run.Start(sWhy)) return Refuse(sWhy, kExitFailure);
    std::fprintf(stderr, "corvane-target: running the stored network %s\n", sHash.c_str());
    WaitForStopSignal(signals);
    run.Stop();
    TargetStatus status;
    run.FillStatus(status);
    PrintStatus(status);
    return status.nState == TargetStatus::FAILED ? kExitFailure : kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
    TargetOptions options;
    std::string sWhy;
    if (!options.Parse(argc, argv, sWhy)) return Refuse(sWhy, kExitUsage);
    if (options.bHelp) {
        std::fputs(kTargetUsage, stdout);
        return kExitOk;
    }
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    StoredNetwork stored(options.sState.empty() ? DefaultStateFolder() : options.sState);
    if (!stored.Open(sWhy)) return Refuse(sWhy, kExitFailure);
    NetworkBundle bundle;
    std::string sHash;
    switch (stored.Load(bundle, sHash, sWhy)) {
    case StoredNetwork::Loaded::kRefused:
        // Starts empty: a damaged network must not run, and a new one may be written.
        std::fprintf(stderr, "corvane-target: the stored network '%s' is refused: %s; starting empty\n",
                     stored.FilePath().c_str(), sWhy.c_str());
        break;
    case StoredNetwork::Loaded::kNetwork:
        if (options.bAutoStart) return RunStored(options, bundle, sHash, signals);
        break;
    case StoredNetwork::Loaded::kNone:
        break;
    }
    // The command server will serve clients here until a stop signal.
    std::fprintf(stderr, "corvane-target: holding %s\n", sHash.empty() ? "no network" : sHash.c_str());
    WaitForStopSignal(signals);
    return kExitOk;
}
