#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CyclePacer.h"
#include "MonitorHub.h"
#include "native/NetworkTranslator.h"
#include "target/TargetStatus.h"

class CBlockUnit;
class CModelDoc;
class CVariable;
class IoChannel;
class NativeRunner;

struct PacedRunOptions {
    bool bRealTime = true;      // ask for SCHED_FIFO and mlockall
    int nPriority = 80;
    double dCycleLimit = 1.0;   // seconds a cycle may run before the run fails
    IoChannel* pIo = nullptr;   // null: root ports as in a desktop run
    bool bNative = false;       // run the network compiled to C
};

// A compiled and checked network run on a thread of its own, one cycle per
// step of the model at absolute deadlines, until stopped. TIME and DTIME
// are those of a fixed-step run at the model's step, whatever mode the file
// was saved in, so the values are those of `corvane-sim run` cycle for
// cycle; the stored length does not end it. A failing cycle, or one that
// runs longer than the limit, ends the run FAILED with the reason.
//
// One PacedRun at a time per process: the run flag and the block message
// hook are the process's.
class PacedRun {
public:
    // The document must outlive the run.
    PacedRun(CModelDoc& doc, const PacedRunOptions& options);
    ~PacedRun();
    PacedRun(const PacedRun&) = delete;
    PacedRun& operator=(const PacedRun&) = delete;

    // Once, before Subscribe and Start: with bNative the network is written
    // as C, compiled (or found in the cache) and loaded; the I/O channel is
    // given the root ports. False with the reason in sWhy.
    bool Prepare(std::string& sWhy);
    // Starts the run's thread; false, with the reason in sWhy, when the
    // system refuses it. Once only.
    bool Start(std::string& sWhy);
    // Ends the run after the cycle in progress and waits for its thread;
    // after a failure it only waits. The monitors stay until destruction.
    void Stop();

    // RUNNING, STOPPED or FAILED with the run's figures; the hash is the caller's.
    void FillStatus(TargetStatus& status) const;
    TargetStatus::State State() const { return m_nState.load(); }

    // Monitors, from any thread. Subscribe takes probe paths as `corvane-sim
    // run --probe` does; -1, with the reason in sWhy, for a path that names
    // no variable. The subscriber gets every nEvery-th cycle (at least 1) in
    // a ring of nCapacity samples (at least 1), made here.
    int Subscribe(const std::vector<std::string>& vPaths, std::uint64_t nEvery, std::size_t nCapacity,
                  std::string& sWhy);
    void Unsubscribe(int nId) { m_monitors.Unsubscribe(nId); }
    bool Drain(int nId, std::vector<MonitorSample>& vOut, std::uint64_t& nLost)
    {
        return m_monitors.Drain(nId, vOut, nLost);
    }

private:
    // Where the run keeps the variable's value: the variable itself, or its
    // cell in the compiled network (null when it has none).
    double* Cell(CVariable* pVar);
    bool AttachIo(std::string& sWhy);
    static void* Thread(void* pRun);
    static void NoteMessage(const CBlockUnit& block, unsigned nLine, unsigned nColumn, const char* pText);
    void AskForRealTime();
    void RunCycles();
    bool RunCycle(std::uint64_t nCycle, double dTime, double dDTime);
    void Fail(std::uint64_t nCycle, double dTime, bool bTooLong);

    CModelDoc& m_doc;
    const PacedRunOptions m_options;
    NetworkTranslator m_translator;
    std::unique_ptr<NativeRunner> m_pNative;
    const double m_dStep;
    CyclePacer m_pacer;
    MonitorHub m_monitors;
    pthread_t m_hThread{};
    bool m_bStarted = false;
    bool m_bJoined = false;
    void (*m_pPassOn)(const CBlockUnit&, unsigned, unsigned, const char*) = nullptr;
    std::atomic<bool> m_bStop{false};
    std::atomic<TargetStatus::State> m_nState{TargetStatus::STOPPED};
    std::atomic<std::uint64_t> m_nCycles{0};
    std::atomic<double> m_dTime{0};
    // Written by the run's thread at its start and end only.
    mutable std::mutex m_textMutex;
    bool m_bRealTime = false;
    std::string m_sRealTime;
    std::string m_sFailure;
    std::vector<std::string> m_vMessages;  // of the failing cycle, run's thread only
};
