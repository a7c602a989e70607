/*
 * Starts threads with a chosen stack size through pthread attributes, and runs work on such a
 * thread while the caller waits.
 */
#include "script/SimulationStack.h"

namespace {

void* RunWork(void* pWork)
{
    (*static_cast<const std::function<void()>*>(pWork))();
    return nullptr;
}

}  // namespace

bool StartWithSimulationStack(pthread_t& hThread, void* (*pRun)(void*), void* pArg)
{
    return StartWithStack(hThread, pRun, pArg, kSimulationStackBytes) == 0;
}

int StartWithStack(pthread_t& hThread, void* (*pRun)(void*), void* pArg, size_t nBytes)
{
    pthread_attr_t attr;
    int nError = pthread_attr_init(&attr);
    if (nError != 0) return nError;
    nError = pthread_attr_setstacksize(&attr, nBytes);
    if (nError == 0) nError = pthread_create(&hThread, &attr, pRun, pArg);
    pthread_attr_destroy(&attr);
    return nError;
}

void RunWithSimulationStack(const std::function<void()>& work)
{
    pthread_t hThread;
    // When the thread cannot be started, the work runs on the calling thread with its ordinary
    // stack.
    if (StartWithSimulationStack(hThread, RunWork, const_cast<std::function<void()>*>(&work)))
        pthread_join(hThread, nullptr);
    else
        work();
}
