#pragma once

#include <atomic>

// Set while a simulation runs; cleared by Stop, by the end of a fixed-step run
// and by the first failing block or link.
extern std::atomic<bool> g_bRun;

// Set by the thread that runs simulation cycles for as long as it runs them.
// Script loops then give up as soon as g_bRun is cleared, so an endless loop
// cannot keep a stopped run alive. Read and written by that thread only.
extern thread_local bool g_bWatchRun;
