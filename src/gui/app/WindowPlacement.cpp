/*
 * Decides the main window's rectangle at start-up and stores it at exit. ForOpening takes the kept
 * rectangle from Read and passes it to FitToWorkArea, which runs FitSpan once per axis against the
 * work area of the screen found for that rectangle. When no complete kept rectangle exists,
 * FirstTimeRect places one in the work area found for no rectangle. Store writes the same keys
 * that Read reads, as a position plus a width and height.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

#include "app/ProgramSettings.h"
#include "platform/Placement.h"

namespace {

// Beyond any screen; a value past it is damage, not a place.
constexpr int kMaxCoordinate = 1000000;
constexpr int kMinWidth = 320;
constexpr int kMinHeight = 200;
// Where there is no screen to ask.
const RECT kNoScreenWorkArea{0, 0, 1024, 768};

// Along one axis: the extent fitted to the room, then the start pulled in.
void FitSpan(int32_t& nStart, int32_t& nEnd, int32_t nRoomStart, int32_t nRoomEnd, int32_t nMinExtent)
{
    // The arithmetic is done in 64 bits so that coordinates near the int32 limits cannot overflow.
    // Example: room 0..1000 and span 900..1500 keep the extent 600, the start is clamped to at
    // most 400, and the result is 400..1000.
    const int64_t nRoom = int64_t{nRoomEnd} - nRoomStart;
    // The lower bound is the minimum extent only when the room is that large. In a 250-pixel room
    // the 320 minimum becomes 250, so clamp's low bound never exceeds its high bound. A reversed
    // span (end before start) is raised to that lower bound.
    const int64_t nExtent = std::clamp<int64_t>(int64_t{nEnd} - nStart, std::min<int64_t>(nMinExtent, nRoom), nRoom);
    const int64_t nFitStart = std::clamp<int64_t>(nStart, nRoomStart, nRoomEnd - nExtent);
    nStart = static_cast<int32_t>(nFitStart);
    nEnd = static_cast<int32_t>(nFitStart + nExtent);
}

RECT WorkAreaNear(const RECT* pRect)
{
    MONITORINFO info;
    // If the monitor query fails, the fixed area still gives the fitting some bounds.
    return GetMonitorInfo(MonitorFromRect(pRect), &info) ? info.rcWork : kNoScreenWorkArea;
}

}  // namespace

RECT FitToWorkArea(const RECT& rc, const RECT& rcWork)
{
    RECT rcFit = rc;
    FitSpan(rcFit.left, rcFit.right, rcWork.left, rcWork.right, kMinWidth);
    FitSpan(rcFit.top, rcFit.bottom, rcWork.top, rcWork.bottom, kMinHeight);
    return rcFit;
}

RECT FirstTimeRect(const RECT& rcWork)
{
    // Example: a 1920x1080 work area at 0,0 gives x=192, y=108 and a 1536x864 window, which leaves
    // a tenth of the area on each side.
    const int32_t nWidth = rcWork.right - rcWork.left, nHeight = rcWork.bottom - rcWork.top;
    const int32_t x = rcWork.left + nWidth / 10, y = rcWork.top + nHeight / 10;
    return {x, y, x + nWidth * 4 / 5, y + nHeight * 4 / 5};
}

std::optional<WindowPlacement> WindowPlacement::Read(const ProgramSettings& settings)
{
    const std::optional<int> x = settings.Int("window.x", -kMaxCoordinate, kMaxCoordinate);
    const std::optional<int> y = settings.Int("window.y", -kMaxCoordinate, kMaxCoordinate);
    const std::optional<int> nWidth = settings.Int("window.width", 1, kMaxCoordinate);
    const std::optional<int> nHeight = settings.Int("window.height", 1, kMaxCoordinate);
    // If any one of the four keys is missing or out of range, the whole place is discarded, so a
    // half-written record never positions the window. Width and height must each be at least 1.
    if (!x || !y || !nWidth || !nHeight) return std::nullopt;
    WindowPlacement placement;
    placement.rcNormal = {*x, *y, *x + *nWidth, *y + *nHeight};
    // Only the maximized flag is optional; when it is absent, the window opens not maximized.
    placement.bMaximized = settings.Bool("window.maximized").value_or(false);
    return placement;
}

WindowPlacement WindowPlacement::ForOpening(const ProgramSettings& settings)
{
    if (std::optional<WindowPlacement> kept = Read(settings)) {
        // Only rcNormal is fitted. The maximized flag passes through unchanged.
        kept->rcNormal = FitToWorkArea(kept->rcNormal, WorkAreaNear(&kept->rcNormal));
        return *kept;
    }
    WindowPlacement first;
    first.rcNormal = FirstTimeRect(WorkAreaNear(nullptr));
    return first;
}

void WindowPlacement::Store(ProgramSettings& settings) const
{
    // The normal rectangle is stored, not the maximized one, so the next start still knows the
    // size to restore to.
    settings.SetInt("window.x", rcNormal.left);
    settings.SetInt("window.y", rcNormal.top);
    settings.SetInt("window.width", rcNormal.right - rcNormal.left);
    settings.SetInt("window.height", rcNormal.bottom - rcNormal.top);
    settings.SetBool("window.maximized", bMaximized);
}
