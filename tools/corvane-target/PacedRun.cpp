/*
 * Runs a model document on a thread of its own, one cycle per step at deadlines kept by the pacer.
 * Prepare checks the step, loads compiled code when asked and gives the I/O channel the cells the
 * run uses. Start swaps in the message hook and launches the thread; Stop sets the stop flag,
 * joins and puts the hook back. Each cycle takes in I/O inputs, runs the engine or the compiled
 * code, then sends outputs and publishes samples. Counters and state are atomics for readers on
 * other threads, while the texts sit behind a mutex.
 */
#include "PacedRun.h"

#include <algorithm>
#include <cstring>

#include "IoChannel.h"
#include "RealTime.h"
#include "engine/RunPause.h"
#include "engine/Watchdog.h"
#include "model/BlockPath.h"
#include "model/CBlockUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"
#include "model/FixedStepClock.h"
#include "model/NumberText.h"
#include "native/NativeRunner.h"
#include "script/RunFlag.h"
#include "script/SimulationStack.h"

namespace {

// Longer steps would take the deadlines beyond the clock's reach within a
// few lifetimes; none is meant anyway.
constexpr double kLongestStep = 86400;

// The run whose blocks' messages are noted: the core's message hook has no context.
PacedRun* s_pRunning = nullptr;

std::string Seconds(double dSeconds)
{
    std::string sText;
    AppendShortest(sText, dSeconds);
    return sText + " s";
}

}  // namespace

// The step is read from the document once; Prepare checks it before any cycle is paced.
PacedRun::PacedRun(CModelDoc& doc, const PacedRunOptions& options)
    : m_doc(doc), m_options(options), m_dStep(doc.m_dStepTime), m_pacer(doc.m_dStepTime)
{
}

PacedRun::~PacedRun() { Stop(); }

bool PacedRun::Prepare(std::string& sWhy)
{
    // Negated so that a NaN step fails too: 0.001 passes, 0 and 90000 fail.
    if (!(m_dStep > 0 && m_dStep <= kLongestStep)) {
        sWhy = "the model's step time " + Seconds(m_dStep) + " cannot be paced: it must be above 0 s and at most a day";
        return false;
    }
    if (m_options.bNative) {
        std::string sSource;
        m_pNative = std::make_unique<NativeRunner>();
        if (!m_translator.Translate(m_doc, "network", sSource, sWhy) || !m_pNative->Load(sSource, sWhy)) {
            sWhy = "--native: " + sWhy;
            return false;
        }
    }
    return m_options.pIo == nullptr || AttachIo(sWhy);
}

double* PacedRun::Cell(CVariable* pVar)
{
    if (m_pNative == nullptr) return &pVar->m_dValue;
    // The cell is looked up by the variable's probe path and may be null.
    return m_pNative->Probe(m_translator.ProbePath(pVar));
}

bool PacedRun::AttachIo(std::string& sWhy)
{
    std::vector<double*> vInputs;
    std::vector<const double*> vOutputs;
    for (const CBlockUnit* pBlock : m_doc.m_lBlockLst) {
        double* pCell = nullptr;
        // The order follows the document's block list, which fixes each value's place in the
        // datagram.
        if (pBlock->m_nType == BLOCK_INPUT) vInputs.push_back(pCell = Cell(pBlock->m_vInput.front()));
        // After the cycle an output port block's value is the one it took in.
        if (pBlock->m_nType == BLOCK_OUTPUT) vOutputs.push_back(pCell = Cell(pBlock->m_vInput.front()));
        // Without native code Cell never returns null, so this refusal comes only with compiled
        // code.
        if (pBlock->IsPortBlock() && pCell == nullptr) {
            sWhy = "--native: the compiled network lacks the root port " + BlockPath(*pBlock);
            return false;
        }
    }
    m_options.pIo->Attach(std::move(vInputs), std::move(vOutputs));
    return true;
}

bool PacedRun::Start(std::string& sWhy)
{
    // The hook is swapped before the thread exists, so messages from the first cycle are noted;
    // the old hook is kept to be put back.
    m_pPassOn = g_hooks.AddBlockMessage;
    g_hooks.AddBlockMessage = NoteMessage;
    s_pRunning = this;
    g_bRun = true;
    m_nState = TargetStatus::RUNNING;
    // The larger of the simulation's stack and what the compiled code asks for.
    const std::size_t nStack = std::max(kSimulationStackBytes, m_pNative ? m_pNative->StackSize() : 0);
    const int nError = StartWithStack(m_hThread, Thread, this, nStack);
    if (nError == 0) {
        m_bStarted = true;
        return true;
    }
    g_bRun = false;
    g_hooks.AddBlockMessage = m_pPassOn;
    s_pRunning = nullptr;
    m_nState = TargetStatus::STOPPED;
    sWhy = std::string("cannot start the run's thread: ") + std::strerror(nError);
    return false;
}

void PacedRun::Stop()
{
    // Returns at once after a refused start or a second Stop, which makes the destructor's call
    // harmless.
    if (!m_bStarted || m_bJoined) return;
    m_bStop = true;
    pthread_join(m_hThread, nullptr);
    m_bJoined = true;
    // The hook goes back only after the join, so no block can call it mid-swap.
    g_hooks.AddBlockMessage = m_pPassOn;
    s_pRunning = nullptr;
    TargetStatus::State nRunning = TargetStatus::RUNNING;
    // Only RUNNING becomes STOPPED; a FAILED run keeps its state and reason.
    m_nState.compare_exchange_strong(nRunning, TargetStatus::STOPPED);
}

void PacedRun::FillStatus(TargetStatus& status) const
{
    // Each figure is loaded on its own, so they can come from neighbouring cycles; only the texts
    // are read together.
    status.nState = m_nState.load();
    status.nCycle = m_nCycles.load(std::memory_order_relaxed);
    status.dTime = m_dTime.load(std::memory_order_relaxed);
    status.dStep = m_dStep;
    status.dLatenessP50 = m_pacer.Lateness().Percentile(0.5);
    status.dLatenessP99 = m_pacer.Lateness().Percentile(0.99);
    status.dLatenessMax = m_pacer.Lateness().Max();
    status.dExecP50 = m_pacer.Execution().Percentile(0.5);
    status.dExecP99 = m_pacer.Execution().Percentile(0.99);
    status.dExecMax = m_pacer.Execution().Max();
    status.nOverruns = m_pacer.Overruns();
    status.bNative = m_pNative != nullptr;
    if (m_options.pIo != nullptr) {
        status.nIoReceived = m_options.pIo->Received();
        status.nIoSent = m_options.pIo->Sent();
        status.nIoDropped = m_options.pIo->Dropped();
    }
    std::lock_guard<std::mutex> lock(m_textMutex);
    status.bRealTime = m_bRealTime;
    status.sRealTime = m_sRealTime;
    status.sFailure = m_sFailure;
}

int PacedRun::Subscribe(const std::vector<std::string>& vPaths, std::uint64_t nEvery, std::size_t nCapacity,
                        std::string& sWhy)
{
    std::vector<const double*> vValues;
    for (const std::string& sPath : vPaths) {
        CVariable* pVar = VariableAtPath(m_doc, sPath, sWhy);
        const double* pCell = pVar != nullptr ? Cell(pVar) : nullptr;
        // VariableAtPath gave its own reason for a missing variable, a variable the compiled
        // network lacks gets this one, and both are then prefixed with the path.
        if (pVar != nullptr && pCell == nullptr) sWhy = "the compiled network lacks it";
        if (pCell == nullptr) {
            sWhy = "no such probe '" + sPath + "': " + sWhy;
            return -1;
        }
        vValues.push_back(pCell);
    }
    return m_monitors.Subscribe(std::move(vValues), nEvery, nCapacity);
}

void* PacedRun::Thread(void* pRun)
{
    static_cast<PacedRun*>(pRun)->RunCycles();
    return nullptr;
}

void PacedRun::NoteMessage(const CBlockUnit& block, unsigned nLine, unsigned nColumn, const char* pText)
{
    s_pRunning->m_vMessages.push_back(BlockMessageText(block, nLine, nColumn, pText));
}

// On the run's own thread: the priority is the thread's.
void PacedRun::AskForRealTime()
{
    std::string sSaid = "not asked for (--no-realtime)";
    // Without the option RequestRealTime is not called and the default text stands.
    const bool bGranted = m_options.bRealTime && RequestRealTime(m_options.nPriority, sSaid);
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_bRealTime = bGranted;
    m_sRealTime = sSaid;
}

void PacedRun::RunCycles()
{
    AskForRealTime();
    // Scripts give up as soon as the limit clears the run flag.
    g_bWatchRun = true;
    // Compiled code does not look at the run flag: its own stop ends it.
    NativeRunner* pNative = m_pNative.get();
    Watchdog limit(m_options.dCycleLimit, [pNative] {
        if (pNative != nullptr) pNative->Stop();
    });
    // Disarmed at once, so PreExecute and the wait for the first deadline are not limited; each
    // cycle arms it around its own work only.
    limit.Disarm();
    m_doc.PreExecute();
    cv_fixed_clock clock = CV_FIXED_CLOCK_START;
    m_pacer.Begin();
    // Stop's flag reaches the loop only through WaitFor, so a cycle in progress always finishes.
    for (std::uint64_t nCycle = 0; m_pacer.WaitFor(nCycle, m_bStop); nCycle++) {
        const double dDTime = cv_clock_begin(&clock);
        limit.Rearm();
        const bool bOk = RunCycle(nCycle, clock.time, dDTime);
        limit.Disarm();
        m_pacer.Done(nCycle);
        // A limit that ran out as the cycle ended has cleared the run flag
        // all the same: going on would fail the next cycle without a reason.
        const bool bTooLong = limit.Expired();
        if (!bOk || bTooLong) {
            Fail(nCycle, clock.time, bTooLong);
            break;
        }
        // Only a cycle that succeeded sends outputs and samples; the clock advances after them, so
        // they carry this cycle's TIME.
        if (m_options.pIo != nullptr) m_options.pIo->SendOutputs(nCycle, clock.time);
        m_monitors.Publish(nCycle, clock.time);
        cv_clock_end(&clock, m_dStep);
    }
    g_bWatchRun = false;
}

// The inputs that arrived go in before the blocks run, as a link's value would.
bool PacedRun::RunCycle(std::uint64_t nCycle, double dTime, double dDTime)
{
    if (m_options.pIo != nullptr) m_options.pIo->ReceiveInputs();
    m_doc.m_dSimTime = dTime;
    int bOk;
    if (m_pNative != nullptr) {
        bOk = m_pNative->Step(dTime, dDTime);
    } else {
        CycleInProgress cycle;
        bOk = m_doc.Execute(dTime, dDTime);
    }
    // Stored after the cycle: after cycle 0 the count is 1, so the status counts cycles done.
    m_dTime.store(dTime, std::memory_order_relaxed);
    m_nCycles.store(nCycle + 1, std::memory_order_relaxed);
    return bOk != 0;
}

// A block's message says when itself.
void PacedRun::Fail(std::uint64_t nCycle, double dTime, bool bTooLong)
{
    // Compiled code keeps its failure; the engine's went to the message hook.
    if (m_pNative != nullptr && !bTooLong && !m_pNative->Failure().empty()) m_vMessages.push_back(m_pNative->Failure());
    std::string sFailure;
    if (bTooLong) {
        sFailure = "cycle " + std::to_string(nCycle) + " ran longer than " + Seconds(m_options.dCycleLimit);
    } else if (m_vMessages.empty()) {
        sFailure = "the run failed at simulated time " + Seconds(dTime);
    }
    for (const std::string& sMessage : m_vMessages) sFailure += (sFailure.empty() ? "" : "\n") + sMessage;
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_sFailure = sFailure;
    }
    // Set after the reason is stored, so a status that shows FAILED finds the reason too.
    m_nState = TargetStatus::FAILED;
}
