#pragma once

#include <signal.h>

// While one lives, SIGINT and SIGTERM set a flag instead of ending the
// process, so a command that runs until stopped can end as a success and
// keep what it wrote. A signal ignored from the start, as in a background
// job, stays ignored. One at a time.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static bool Asked();

private:
    struct sigaction m_aOld[2] {};
    bool m_aTaken[2] = {false, false};
};
