#pragma once

// What the simulation thread takes from the outside world: the clock, the
// pause between real-time cycles and an optional look at every finished cycle.
// The host replaces them to drive the timing rules without waiting for them.
struct SimHooks {
    // Monotonic wall-clock time in seconds.
    double (*Now)();
    // Waits nMs milliseconds, or less once g_bRun has been cleared.
    void (*Pause)(unsigned nMs);
    // Called on the simulation thread after each cycle with the TIME its
    // blocks saw and whether the whole cycle ran; may be null.
    void (*AfterCycle)(void* pContext, double dTime, int bOk);
    void* pContext;
};

double MonotonicSeconds();
void PauseWhileRunning(unsigned nMs);

// The real clock and pause, nothing after a cycle.
SimHooks DefaultSimHooks();
