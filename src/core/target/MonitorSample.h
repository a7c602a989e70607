#pragma once

#include <cstdint>
#include <vector>

// One monitored cycle: its number, its TIME and the probes' values in the
// order the monitor asked for them.
struct MonitorSample {
    std::uint64_t nCycle = 0;
    double dTime = 0;
    std::vector<double> vValues;
};
