#pragma once

#include <cstddef>
#include <functional>

// Scripts may nest calls kMaxCallDepth deep, each level a frame of the
// machine's call and one of its run of the callee; the code generator
// recurses as deeply as a script nests. Only the pages touched are ever
// committed.
constexpr size_t kSimulationStackBytes = size_t(64) << 20;

// Runs the work on a thread with the simulation's stack and waits for it.
void RunWithSimulationStack(const std::function<void()>& work);
