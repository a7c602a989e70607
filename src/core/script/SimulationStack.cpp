#include "script/SimulationStack.h"

#include <pthread.h>

namespace {

void* RunWork(void* pWork)
{
    (*static_cast<const std::function<void()>*>(pWork))();
    return nullptr;
}

}  // namespace

void RunWithSimulationStack(const std::function<void()>& work)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kSimulationStackBytes);
    pthread_t hThread;
    bool bStarted = pthread_create(&hThread, &attr, RunWork, const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attr);
    if (bStarted) pthread_join(hThread, nullptr);
    else work();
}
