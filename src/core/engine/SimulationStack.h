#pragma once

#include <cstddef>
#include <functional>

// Scripts may nest calls kMaxCallDepth deep, each level several evaluator
// frames: about 3.6 MiB of stack in a release build and 5.8 MiB under
// AddressSanitizer. Only the pages touched are ever committed.
constexpr size_t kSimulationStackBytes = size_t(64) << 20;

// Runs the work on a thread with the simulation's stack and waits for it.
void RunWithSimulationStack(const std::function<void()>& work);
