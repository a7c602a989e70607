// MDI children and the default procedures of MDI frames and children.
#pragma once

#include "platform/WindowTypes.h"

// An MDI child of a registered class in the MDI client; x, y, width and
// height give its outer rectangle relative to the client.
HWND CreateMDIWindow(const char* pClassName, const char* pWindowName, UINT nStyle, int x, int y, int nWidth,
                     int nHeight, HWND hMdiClient, HINSTANCE hInstance, LPARAM lParam);
LRESULT DefFrameProc(HWND hWnd, HWND hMdiClient, UINT nMsg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
