/*
 * Answers screen and placement queries from Qt's screen list and widget geometry. Qt's rectangles,
 * which include their far edges, become RECTs whose right and bottom lie one past the last pixel.
 */
#include "platform/Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/Window.h"
#include "platform/WindowInternal.h"

namespace {

// Example: a QRect at (10,20) of size 5x5 gives {10,20,15,25}.
RECT ToRect(const QRect& rc)
{
    return {rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
}

// Gaps between the rectangles each way; zero where they overlap.
int64_t Distance(const QRect& rcScreen, const QRect& rc)
{
    // The gaps are computed in 64 bits, so coordinates far apart cannot overflow the subtraction.
    // The distance is the horizontal gap plus the vertical gap.
    const int64_t dx = std::max<int64_t>({0, int64_t{rcScreen.left()} - rc.right(), int64_t{rc.left()} - rcScreen.right()});
    const int64_t dy = std::max<int64_t>({0, int64_t{rcScreen.top()} - rc.bottom(), int64_t{rc.top()} - rcScreen.bottom()});
    return dx + dy;
}

// Zero when the rectangles do not overlap; otherwise the product, computed in 64 bits.
int64_t SharedArea(const QRect& rcScreen, const QRect& rc)
{
    const QRect rcShared = rcScreen.intersected(rc);
    return rcShared.isEmpty() ? 0 : int64_t{rcShared.width()} * rcShared.height();
}

}  // namespace

HMONITOR MonitorFromRect(const RECT* pRect)
{
    if (!pRect) return QGuiApplication::primaryScreen();
    // QRect takes the far edges as inside, RECT does not.
    const QRect rc(QPoint(pRect->left, pRect->top), QPoint(pRect->right - 1, pRect->bottom - 1));
    HMONITOR hBest = nullptr;
    int64_t nBestArea = 0, nBestDistance = 0;
    for (QScreen* pScreen : QGuiApplication::screens()) {
        const QRect rcScreen = pScreen->geometry();
        const int64_t nArea = SharedArea(rcScreen, rc), nDistance = Distance(rcScreen, rc);
        // The first screen is taken unconditionally. A later one replaces it only with more shared
        // area or, while nothing overlaps at all, a smaller gap, so ties keep the earlier screen.
        const bool bBetter = nArea > nBestArea || (nBestArea == 0 && nArea == 0 && nDistance < nBestDistance);
        if (hBest && !bBetter) continue;
        hBest = pScreen;
        nBestArea = nArea;
        nBestDistance = nDistance;
    }
    return hBest;
}

BOOL GetMonitorInfo(HMONITOR hMonitor, MONITORINFO* pInfo)
{
    // Only handles of screens in Qt's current screen list are accepted.
    if (!hMonitor || !pInfo || !QGuiApplication::screens().contains(hMonitor)) return FALSE;
    pInfo->rcMonitor = ToRect(hMonitor->geometry());
    pInfo->rcWork = ToRect(hMonitor->availableGeometry());
    return TRUE;
}

BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* pPlacement)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    if (!pInfo || !pPlacement || !pInfo->pOuter->isWindow()) return FALSE;
    QWidget* pOuter = pInfo->pOuter;
    pPlacement->showCmd = SW_SHOWNORMAL;
    if (pOuter->isMinimized()) pPlacement->showCmd = SW_MINIMIZE;
    if (pOuter->isMaximized()) pPlacement->showCmd = SW_MAXIMIZE;
    const bool bRestored = pPlacement->showCmd == SW_SHOWNORMAL;
    // A minimised or maximised window reports the rectangle it restores to, from Qt's normal
    // geometry.
    pPlacement->rcNormalPosition = ToRect(bRestored ? pOuter->geometry() : pOuter->normalGeometry());
    return TRUE;
}
