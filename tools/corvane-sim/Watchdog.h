#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Stops the run (clears g_bRun) when a time limit expires first.
class Watchdog {
public:
    // A limit of zero or less never expires.
    explicit Watchdog(double dSeconds);
    ~Watchdog();

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    bool Expired() const;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bDone = false;
    bool m_bExpired = false;
    std::thread m_thread;
};
