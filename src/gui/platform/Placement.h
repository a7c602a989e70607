// Screens and where top-level windows lie on them.
#pragma once

#include "platform/WindowTypes.h"

// The screen that shows the largest part of the rectangle, else the one
// nearest to it; the primary screen for no rectangle. Null without a screen.
HMONITOR MonitorFromRect(const RECT* pRect);
BOOL GetMonitorInfo(HMONITOR hMonitor, MONITORINFO* pInfo);

// The window's rectangle inside the frame the system draws around it, as it
// is or as it will be again once restored, and whether it is maximized.
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* pPlacement);
