#pragma once

#include <functional>

// A run's worker holds the cycle gate over each cycle of the root document.
// Whatever changes what a cycle reads (the block and link lists and their
// order, ports, names, scripts) is changed under a RunPause: it takes the gate
// between two cycles and gives it back at the end of its scope. A waiting edit
// goes before the worker's next cycle, so it waits for the cycle in progress
// at most. While it waits, the host's WaitServing hook keeps serving what the
// worker sends from inside that cycle. A thread holds one RunPause at a time.
class RunPause {
public:
    RunPause();
    ~RunPause();

    RunPause(const RunPause&) = delete;
    RunPause& operator=(const RunPause&) = delete;
};

// Held by the simulation thread over one cycle.
class CycleInProgress {
public:
    CycleInProgress();
    ~CycleInProgress();

    CycleInProgress(const CycleInProgress&) = delete;
    CycleInProgress& operator=(const CycleInProgress&) = delete;
};

// Runs fnWait, which blocks until the simulation thread lets go of something,
// through the host's WaitServing hook.
void WaitServing(std::function<void()> fnWait);
