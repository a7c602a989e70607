#include "NativeRun.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "script/SimulationStack.h"
#include "model/CModelDoc.h"
#include "native/NetworkTranslator.h"
#include "Commands.h"
#include "Deadline.h"
#include "native/NativeCache.h"
#include "RunRecord.h"

namespace {

const std::chrono::milliseconds kPoll(10);

int CannotBuild(const std::string& sWhy)
{
    std::fprintf(stderr, "corvane-sim run: --native: %s\n", sWhy.c_str());
    return kExitNativeError;
}

// The run on its own thread, with the stack the generated code needs for
// script calls nested as deep as the engine allows them; the waiting thread
// stops it at the deadline.
struct Worker {
    Worker(NativeNetwork& network, RunRecord& record, double dRunLength, double dRunStep)
        : pNetwork(&network), pRecord(&record), dLength(dRunLength), dStep(dRunStep)
    {
    }

    NativeNetwork* pNetwork;
    RunRecord* pRecord;
    double dLength, dStep;
    std::mutex mutex;
    std::condition_variable ended;
    bool bEnded = false;

    static int AfterCycle(void* pContext, double dTime, int bOk)
    {
        RunRecord& record = *static_cast<RunRecord*>(pContext);
        record.Cycle(dTime, bOk);
        return record.WriteError() == 0;
    }

    static void* Run(void* pWorker)
    {
        Worker& worker = *static_cast<Worker*>(pWorker);
        worker.pNetwork->Run(worker.dLength, worker.dStep, AfterCycle, worker.pRecord);
        std::lock_guard<std::mutex> lock(worker.mutex);
        worker.bEnded = true;
        worker.ended.notify_all();
        return nullptr;
    }
};

}  // namespace

int NativeRun::Prepare(CModelDoc& doc, const char* pFile, const std::vector<CVariable*>& vProbes,
                       std::vector<const double*>& vValues)
{
    NetworkTranslator translator;
    NativeCache cache;
    std::string sSource, sWhy;
    if (!TranslateModel(doc, pFile, translator, sSource)) return kExitNativeError;
    if (!cache.Load(sSource, m_library, sWhy)) return CannotBuild(sWhy);
    if (!m_network.Create(m_library, "corvane_", sWhy)) return CannotBuild("cannot load '" + cache.Library() + "': " + sWhy);
    for (const CVariable* pVar : vProbes) {
        const double* pValue = m_network.Probe(translator.ProbePath(pVar));
        if (pValue == nullptr) return CannotBuild("the compiled network lacks a probe of the model");
        vValues.push_back(pValue);
    }
    return kExitOk;
}

bool NativeRun::Run(double dLength, double dStep, RunRecord& record, const Deadline& deadline, std::string& sWhy)
{
    Worker worker(m_network, record, dLength, dStep);
    if (deadline.Expired()) m_network.Stop();
    pthread_t hThread;
    const size_t nStack = std::max(kSimulationStackBytes, m_network.StackSize());
    if (int nError = StartWithStack(hThread, Worker::Run, &worker, nStack)) {
        sWhy = "with a stack of " + std::to_string(nStack >> 20) + " MiB: " + std::strerror(nError);
        return false;
    }
    std::unique_lock<std::mutex> lock(worker.mutex);
    while (!worker.ended.wait_for(lock, kPoll, [&worker] { return worker.bEnded; }))
        if (deadline.Expired()) m_network.Stop();
    lock.unlock();
    pthread_join(hThread, nullptr);
    const std::string sFailure = m_network.Failure();
    if (!sFailure.empty()) record.AddFailure(sFailure);
    return true;
}
