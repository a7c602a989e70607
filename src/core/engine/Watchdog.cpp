#include "engine/Watchdog.h"

#include <algorithm>
#include <utility>

#include "script/RunFlag.h"

namespace {

// Longer limits would overflow the clock; none of them ends in practice anyway.
constexpr double kLongestSeconds = 1e9;

std::chrono::steady_clock::duration LimitOf(double dSeconds)
{
    double dLimit = dSeconds > 0 ? std::min(dSeconds, kLongestSeconds) : 0;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(dLimit));
}

}  // namespace

Watchdog::Watchdog(double dSeconds, std::function<void()> onExpiry)
    : m_limit(LimitOf(dSeconds)),
      m_onExpiry(std::move(onExpiry)),
      m_tEnd(Clock::now() + m_limit)
{
    if (dSeconds > 0) m_thread = std::thread([this] { Watch(); });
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
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bExpired;
}

void Watchdog::Rearm()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tEnd = Clock::now() + m_limit;
        m_bExpired = false;
        m_bArmed = true;
    }
    m_wake.notify_all();
}

// The watch wakes at the old end and finds nothing to do: no need to wake it now.
void Watchdog::Disarm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bArmed = false;
}

// After an expiry, or disarmed, it waits for a rearm or the end.
void Watchdog::Watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bDone) {
        if (m_bArmed && !m_bExpired && Clock::now() >= m_tEnd) {
            m_bExpired = true;
            g_bRun = false;
            if (m_onExpiry) {
                // Unlocked so that it may ask Expired(); the end may have come meanwhile.
                lock.unlock();
                m_onExpiry();
                lock.lock();
                continue;
            }
        }
        if (m_bExpired || !m_bArmed) m_wake.wait(lock);
        else m_wake.wait_until(lock, m_tEnd);
    }
}
