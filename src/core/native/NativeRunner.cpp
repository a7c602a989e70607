/*
 * Loads a network's compiled library through the cache and runs it on a thread of its own, with a
 * stack large enough for its deepest script calls. The run's thread drives the engine's fixed-step
 * loop and reports each cycle to the observer. Meanwhile the calling thread waits on a condition
 * variable, asks the observer every 10 ms whether to stop, and passes a stop on to the network.
 * Load must succeed before Run.
 */
#include "native/NativeRunner.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "script/SimulationStack.h"
#include "native/NativeCache.h"

namespace {

const std::chrono::milliseconds kPoll(10);

// The run on its own thread; the waiting thread asks the observer whether
// to stop it.
struct Worker {
    Worker(NativeNetwork& network, NativeRunner::Observer& observer, double dRunLength, double dRunStep)
        : pNetwork(&network), pObserver(&observer), dLength(dRunLength), dStep(dRunStep)
    {
    }

    NativeNetwork* pNetwork;
    NativeRunner::Observer* pObserver;
    double dLength, dStep;
    std::mutex mutex;
    std::condition_variable ended;
    // Guarded by mutex; it is set only once the engine's loop has returned, so the waiter can tell
    // a finished run from a wait that merely timed out.
    bool bEnded = false;

    static int AfterCycle(void* pContext, double dTime, int bOk)
    {
        // The engine goes on while this returns 1; a false from Cycle becomes 0 and ends the run.
        return static_cast<NativeRunner::Observer*>(pContext)->Cycle(dTime, bOk != 0) ? 1 : 0;
    }

    static void* Run(void* pWorker)
    {
        Worker& worker = *static_cast<Worker*>(pWorker);
        worker.pNetwork->Run(worker.dLength, worker.dStep, AfterCycle, worker.pObserver);
        std::lock_guard<std::mutex> lock(worker.mutex);
        worker.bEnded = true;
        worker.ended.notify_all();
        return nullptr;
    }
};

}  // namespace

bool NativeRunner::Load(const std::string& sSource, std::string& sWhy)
{
    NativeCache cache;
    if (!cache.Load(sSource, m_library, sWhy)) return false;
    if (m_network.Create(m_library, "corvane_", sWhy)) return true;
    sWhy = "cannot load '" + cache.Library() + "': " + sWhy;
    return false;
}

bool NativeRunner::Run(double dLength, double dStep, Observer& observer, std::string& sWhy)
{
    Worker worker(m_network, observer, dLength, dStep);
    // A stop asked for before the thread starts is passed on at once rather than waiting for the
    // first poll.
    if (observer.StopNow()) m_network.Stop();
    pthread_t hThread;
    // The larger of the fixed script stack and what the library asks for. The error message gives
    // it in whole MiB by shifting 20 bits, so 8388608 bytes reads as 8.
    const size_t nStack = std::max(kSimulationStackBytes, m_network.StackSize());
    if (int nError = StartWithStack(hThread, Worker::Run, &worker, nStack)) {
        sWhy = "with a stack of " + std::to_string(nStack >> 20) + " MiB: " + std::strerror(nError);
        return false;
    }
    std::unique_lock<std::mutex> lock(worker.mutex);
    // With a predicate, wait_for returns false after each 10 ms that pass without the run ending,
    // so StopNow is asked at that pace until bEnded is set.
    while (!worker.ended.wait_for(lock, kPoll, [&worker] { return worker.bEnded; }))
        if (observer.StopNow()) m_network.Stop();
    lock.unlock();
    // The worker lives on this function's stack and the thread reads it, so the thread must be
    // joined before returning. The lock is released first so the thread can take the mutex to set
    // bEnded.
    pthread_join(hThread, nullptr);
    return true;
}
