#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Stops the run (clears g_bRun) when a time limit expires first.
class Watchdog {
public:
    // A limit of zero or less never expires. OnExpiry, when given, is called
    // on the watchdog's own thread right after the run flag was cleared.
    explicit Watchdog(double dSeconds, std::function<void()> onExpiry = {});
    ~Watchdog();

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    bool Expired() const;

    // The full limit again from now, for the next piece of work. Setting the
    // run flag again after an expiry is the caller's part.
    void Rearm();
    // Never expires until the next Rearm: between two pieces of work.
    void Disarm();

private:
    using Clock = std::chrono::steady_clock;

    void Watch();

    const Clock::duration m_limit;
    const std::function<void()> m_onExpiry;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    Clock::time_point m_tEnd;
    bool m_bDone = false;
    bool m_bExpired = false;
    bool m_bArmed = true;
    std::thread m_thread;
};
