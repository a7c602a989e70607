#pragma once

#include <atomic>

// Whether a run of scripts should go on. The engine sets and clears the
// flags; the machine reads them, inline, at every loop and call.

// Set while a simulation runs; cleared by Stop, by the end of a fixed-step run
// and by the first failing block or link.
extern std::atomic<bool> g_bRun;

// Set by the thread that runs simulation cycles for as long as it runs them.
// Script loops and calls then give up as soon as g_bRun is cleared, so an
// endless loop cannot keep a stopped run alive. Outside a run it stays clear
// and scripts run as long as they take.
extern std::atomic<bool> g_bWatchRun;

inline bool RunStopped()
{
    return g_bWatchRun.load(std::memory_order_relaxed) && !g_bRun.load(std::memory_order_relaxed);
}
