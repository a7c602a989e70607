/*
 * A thread waits on a condition variable for the time limit. If the destructor has not set m_bDone
 * by then, the thread marks the watchdog expired and clears the global run flag.
 */
#include "Watchdog.h"

#include <chrono>

#include "Graphics/RunFlag.h"

Watchdog::Watchdog(double dSeconds)
{
    if (dSeconds <= 0) return;
    m_thread = std::thread([this, dSeconds] {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto limit = std::chrono::duration<double>(dSeconds);
        // The predicate form survives spurious wakeups, and it returns true at once if m_bDone was
        // set before the wait began.
        if (m_wake.wait_for(lock, limit, [this] { return m_bDone; })) return;
        m_bExpired = true;
        g_bRun = false;
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bDone = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

bool Watchdog::Expired() const
{
    std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(m_mutex));
    return m_bExpired;
}
