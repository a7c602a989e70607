#pragma once

#include <cstdint>
#include <string>

// What a target says of itself when asked for its status.
struct TargetStatus {
    enum State : std::uint8_t { EMPTY = 0, STOPPED = 1, RUNNING = 2, FAILED = 3 };

    State nState = EMPTY;
    std::string sHash;     // the stored network's hash in hex; empty when none
    std::uint64_t nCycle = 0;
    double dTime = 0;      // TIME of the last cycle run
    double dStep = 0;      // seconds per cycle
    // Wake-up lateness and execution time of the cycles run, in seconds.
    double dLatenessP50 = 0, dLatenessP99 = 0, dLatenessMax = 0;
    double dExecP50 = 0, dExecP99 = 0, dExecMax = 0;
    std::uint64_t nOverruns = 0;  // cycles that ended after the next one was due
    bool bRealTime = false;       // SCHED_FIFO and mlockall were granted
    std::string sRealTime;        // what was asked and what was refused, said for a person
    bool bNative = false;         // the network runs as compiled C
    std::uint64_t nIoReceived = 0, nIoSent = 0, nIoDropped = 0;
    std::string sFailure;         // "Plant:3:9: Error: ... at simulated time T s" after a failed run
};
