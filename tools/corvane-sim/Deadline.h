#pragma once

#include <mutex>

#include "engine/Watchdog.h"

// The --timeout of the whole process, counted from before any input is read.
// Reading, loading and compiling cannot be stopped halfway, so an expiry
// during them ends the process at once with the timeout message and status.
// Once the command allows it, an expiry only stops the run through the run
// flag, and the command reports the timeout when the run has ended.
class Deadline {
public:
    // A limit of zero never expires.
    explicit Deadline(double dSeconds);

    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // From here on an expiry stops the run instead of ending the process. An
    // expiry before the run flag is set does not clear it: set the flag, then
    // ask Expired().
    void AllowStop();

    bool Expired() const;

    // Says on stderr that the time ran out; returns the exit status for it.
    int ReportTimeout() const;
    // The same for a run, saying how far it came.
    int ReportTimeoutAt(double dSimTime) const;

private:
    void OnExpiry();

    const double m_dSeconds;
    std::mutex m_mutex;
    bool m_bStoppable = false;
    // Last, so that its thread only starts once the rest is there.
    Watchdog m_watchdog;
};
