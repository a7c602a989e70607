#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

#include "platform/WindowInternal.h"

namespace {

struct PendingCall {
    std::function<long()> fn;
    long nResult = 0;
    bool bDone = false;
};

std::mutex g_mutex;
std::condition_variable g_changed;  // a call was queued or finished, or a waited thread ended
std::deque<PendingCall*> g_queue;

// Runs every call queued by other threads, on the UI thread.
void ServePendingCalls()
{
    for (;;) {
        PendingCall* pCall;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (g_queue.empty()) return;
            pCall = g_queue.front();
            g_queue.pop_front();
        }
        long nResult = pCall->fn();
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            pCall->nResult = nResult;
            pCall->bDone = true;
        }
        g_changed.notify_all();
    }
}

// Repaints asked for by other threads, such as a run feeding its scopes, wait
// here for the next batch.
constexpr std::chrono::milliseconds kRepaintPeriod(40);
std::mutex g_mtxRepaints;
std::set<HWND> g_setToRepaint;
std::chrono::steady_clock::time_point g_tLastBatch;  // UI thread only

void RepaintBatch()
{
    std::set<HWND> setBatch;
    {
        std::lock_guard<std::mutex> lock(g_mtxRepaints);
        setBatch.swap(g_setToRepaint);
    }
    g_tLastBatch = std::chrono::steady_clock::now();
    for (HWND hWnd : setBatch) InvalidateRect(hWnd, nullptr, TRUE);
}

// On the UI thread: the batch waits out what is left of the period since the last one.
void ScheduleRepaintBatch()
{
    using namespace std::chrono;
    const auto wait = duration_cast<milliseconds>(g_tLastBatch + kRepaintPeriod - steady_clock::now());
    QTimer::singleShot(std::max(wait, milliseconds(0)), RepaintBatch);
}

}  // namespace

void InvalidateFromOtherThread(HWND hWnd)
{
    bool bFirst;
    {
        std::lock_guard<std::mutex> lock(g_mtxRepaints);
        bFirst = g_setToRepaint.empty();
        g_setToRepaint.insert(hWnd);
    }
    // The first request of a batch schedules it; the rest join it.
    if (bFirst) QMetaObject::invokeMethod(QCoreApplication::instance(), &ScheduleRepaintBatch, Qt::QueuedConnection);
}

long CallOnUiThread(const std::function<long()>& fn)
{
    PendingCall call{fn};
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_queue.push_back(&call);
    }
    g_changed.notify_all();
    // Wakes the event loop; a UI thread inside WaitForThread is woken above.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &ServePendingCalls, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(g_mutex);
    g_changed.wait(lock, [&] { return call.bDone; });
    return call.nResult;
}

BOOL PostMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [=] {
            if (FindWindowInfo(hWnd)) SendMessage(hWnd, nMsg, wParam, lParam);
        },
        Qt::QueuedConnection);
    return TRUE;
}

void WaitForThread(std::thread& thread)
{
    if (!thread.joinable()) return;
    bool bEnded = false;
    std::thread joiner([&] {
        thread.join();
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            bEnded = true;
        }
        g_changed.notify_all();
    });
    for (;;) {
        ServePendingCalls();
        std::unique_lock<std::mutex> lock(g_mutex);
        g_changed.wait(lock, [&] { return bEnded || !g_queue.empty(); });
        if (bEnded && g_queue.empty()) break;
    }
    joiner.join();
}
