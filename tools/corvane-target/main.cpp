// corvane-target: holds one network in its state folder, runs it paced in
// real time, and serves the clients that write, start, stop and monitor it.
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "HeldNetwork.h"
#include "IoChannel.h"
#include "PacedRun.h"
#include "StoredNetwork.h"
#include "TargetOptions.h"
#include "TargetServer.h"
#include "model/NumberText.h"
#include "target/TargetFolders.h"
#include "target/TargetKey.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
// 64 is the usage-error status of the BSD sysexits convention, returned when the command line does
// not parse.
constexpr int kExitUsage = 64;

// Prints the reason to standard error with the program's prefix and returns the given status, so a
// caller can write "return Refuse(...)".
int Refuse(const std::string& sWhy, int nStatus)
{
    std::fprintf(stderr, "corvane-target: %s\n", sWhy.c_str());
    return nStatus;
}

std::string Shortest(double dValue)
{
    std::string sText;
    AppendShortest(sText, dValue);
    return sText;
}

void PrintStatus(const TargetStatus& status)
{
    // Indexed directly by nState, so this order has to follow the numbering of TargetStatus's
    // states.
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
    // The failure line is printed only when the status carries a failure text.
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
    // Blocks until SIGINT or SIGTERM is pending; this works only because both are blocked in every
    // thread, and which of the two arrived is not used.
    sigwait(&signals, &nSignal);
}

// What the target holds as it starts serving.
std::string Holding(const TargetStatus& status)
{
    // An empty target reports either that it holds nothing or, when restoring failed, the failure
    // followed by "; starting empty".
    if (status.nState == TargetStatus::EMPTY)
        return status.sFailure.empty() ? "holding no network" : status.sFailure + "; starting empty";
    // For example, a running network with hash H and no failure gives "running H"; a stopped one
    // with a failure F gives "holding H; F".
    std::string sHeld = (status.nState == TargetStatus::RUNNING ? "running " : "holding ") + status.sHash;
    return status.sFailure.empty() ? sHeld : sHeld + "; " + status.sFailure;
}

// Ends the server at the first stop signal.
void StopOnSignal(const sigset_t& signals, std::atomic<bool>& bStop)
{
    WaitForStopSignal(signals);
    // Sets the flag that server.Serve was handed, once the signal has arrived.
    bStop.store(true);
}

PacedRunOptions RunOptions(const TargetOptions& options, IoChannel* pIo)
{
    PacedRunOptions runOptions;
    runOptions.bRealTime = options.bRealTime;
    runOptions.nPriority = options.nPriority;
    runOptions.dCycleLimit = options.dCycleLimit;
    runOptions.bNative = options.bNative;
    runOptions.pIo = pIo;
    return runOptions;
}

int Serve(const TargetOptions& options, StoredNetwork& stored, const sigset_t& signals)
{
    std::string sWhy;
    TargetKey key;
    // Without --key-file style input, the key lives as "key" inside the state folder, so each
    // folder keeps its own key.
    const std::string sKeyFile = options.sKeyFile.empty() ? stored.Folder() + "/key" : options.sKeyFile;
    sWhy = key.LoadOrCreate(sKeyFile);
    if (!sWhy.empty()) return Refuse(sWhy, kExitFailure);
    IoChannel io;
    // The channel is opened only when I/O is enabled; otherwise the network below gets a null
    // channel.
    if (options.bIo && !io.Open(options.ioListen, options.ioPeer, sWhy)) return Refuse(sWhy, kExitFailure);
    // io is declared before network, so it is destroyed after it and outlives every use the
    // network can make of the pointer.
    HeldNetwork network(stored, RunOptions(options, options.bIo ? &io : nullptr));
    network.Restore(options.bAutoStart);
    TargetServer server(network, key);
    sWhy = server.Listen(options.listen.Host(), options.listen.Port());
    if (!sWhy.empty()) return Refuse(sWhy, kExitFailure);
    TargetStatus status;
    network.Status(status);
    std::fprintf(stderr, "corvane-target: listening on %s port %u; %s\n", options.listen.Host().c_str(),
                 static_cast<unsigned>(server.Port()), Holding(status).c_str());
    std::atomic<bool> bStop{false};
    // The waiter runs beside Serve, which blocks this thread until bStop turns true.
    std::thread signalWaiter(StopOnSignal, std::cref(signals), std::ref(bStop));
    server.Serve(bStop);
    // The network is stopped only after both the server and the signal waiter have finished.
    signalWaiter.join();
    // The network's run ends with the program; a stopped one says so.
    network.Stop();
    // Reads the status again after stopping, so the final report shows the state the program ends
    // with.
    network.Status(status);
    PrintStatus(status);
    return kExitOk;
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
    // Blocked before any thread is created, so every thread started later inherits this mask and
    // the signals reach only sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Without a state folder option the target uses the default state folder.
    StoredNetwork stored(options.sState.empty() ? DefaultTargetStateFolder() : options.sState);
    if (!stored.Open(sWhy)) return Refuse(sWhy, kExitFailure);
    return Serve(options, stored, signals);
}
