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
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kSimulationStackBytes);
    bool bStarted = pthread_create(&hThread, &attr, pRun, pArg) == 0;
    pthread_attr_destroy(&attr);
    return bStarted;
}

void RunWithSimulationStack(const std::function<void()>& work)
{
    pthread_t hThread;
    if (StartWithSimulationStack(hThread, RunWork, const_cast<std::function<void()>*>(&work)))
        pthread_join(hThread, nullptr);
    else
        work();
}
