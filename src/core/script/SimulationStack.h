#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

// The stack of a run and of compiling a deeply nested script. Scripts run on
// a register machine whose calls may nest kMaxCallDepth deep: the deepest
// chain touched about 0.6 MiB of stack in a release build. Compiling walks
// the syntax tree recursively, as deep as the parser lets a script nest. The
// rest is headroom for sanitizer builds, whose frames are several times
// larger; only the pages touched are ever committed.
constexpr size_t kSimulationStackBytes = size_t(64) << 20;

// Starts a thread with the simulation's stack running pRun(pArg); the caller
// joins hThread. False when the system refuses the thread.
bool StartWithSimulationStack(pthread_t& hThread, void* (*pRun)(void*), void* pArg);

// The same with a stack of nBytes; 0, or the system's reason (an errno
// value) when it refuses the thread.
int StartWithStack(pthread_t& hThread, void* (*pRun)(void*), void* pArg, size_t nBytes);

// Runs the work on a thread with the simulation's stack and waits for it.
void RunWithSimulationStack(const std::function<void()>& work);
