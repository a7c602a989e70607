#include "engine/RunPause.h"

#include <condition_variable>
#include <mutex>

#include "model/CoreHooks.h"

namespace {

// Held by one cycle or one edit at a time. A flag rather than the mutex
// itself marks the holder, so an edit may be let in by the helper thread that
// waited for it and leave on the thread that made it.
struct CycleGate {
    std::mutex mtx;
    std::condition_variable cvChanged;
    bool bHeld = false;
    int nEditsWaiting = 0;
};

CycleGate g_gate;

bool TryTakeForEdit()
{
    std::lock_guard<std::mutex> lock(g_gate.mtx);
    if (g_gate.bHeld) return false;
    g_gate.bHeld = true;
    return true;
}

void TakeForEdit()
{
    std::unique_lock<std::mutex> lock(g_gate.mtx);
    g_gate.nEditsWaiting++;
    g_gate.cvChanged.wait(lock, [] { return !g_gate.bHeld; });
    g_gate.nEditsWaiting--;
    g_gate.bHeld = true;
}

void TakeForCycle()
{
    std::unique_lock<std::mutex> lock(g_gate.mtx);
    g_gate.cvChanged.wait(lock, [] { return !g_gate.bHeld && g_gate.nEditsWaiting == 0; });
    g_gate.bHeld = true;
}

void Release()
{
    {
        std::lock_guard<std::mutex> lock(g_gate.mtx);
        g_gate.bHeld = false;
    }
    g_gate.cvChanged.notify_all();
}

void RunWait(void* pWait) { (*static_cast<std::function<void()>*>(pWait))(); }

}  // namespace

RunPause::RunPause()
{
    if (!TryTakeForEdit()) WaitServing(TakeForEdit);
}

RunPause::~RunPause() { Release(); }

CycleInProgress::CycleInProgress() { TakeForCycle(); }

CycleInProgress::~CycleInProgress() { Release(); }

void WaitServing(std::function<void()> fnWait) { g_hooks.WaitServing(RunWait, &fnWait); }
