// Window-system services: windows of registered classes delivering messages to
// one procedure, the message loop, synchronous sends (also from the simulation
// thread), painting, timers, scroll bars, cursors, icons and input state.
#pragma once

#include <string>
#include <thread>

#include "platform/WindowTypes.h"

// Window classes and windows.
BOOL RegisterClass(const WNDCLASS* pClass);
BOOL UnregisterClass(const char* pClassName, HINSTANCE hInstance);
HINSTANCE GetModuleHandle(const char* pName);
// Class names besides registered ones: "MDICLIENT", "ReBarWindow32",
// "SysListView32", "EDIT" and "RICHEDIT". For a child window hMenu carries
// the control id; an MDI client takes a CLIENTCREATESTRUCT as pParam.
HWND CreateWindowEx(UINT nExStyle, const char* pClassName, const char* pWindowName, UINT nStyle, int x, int y,
                    int nWidth, int nHeight, HWND hParent, HMENU hMenu, HINSTANCE hInstance, void* pParam);
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
HMENU GetMenu(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
BOOL GetWindowRect(HWND hWnd, RECT* pRect);
BOOL GetClientRect(HWND hWnd, RECT* pRect);
BOOL ScreenToClient(HWND hWnd, POINT* pPoint);
BOOL ClientToScreen(HWND hWnd, POINT* pPoint);
BOOL SetWindowText(HWND hWnd, const char* pText);
int GetWindowText(HWND hWnd, char* pBuffer, int nMax);
int GetWindowTextLength(HWND hWnd);
std::string GetWindowTextString(HWND hWnd);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
enum : int { SW_HIDE = 0, SW_SHOW = 5, SW_MINIMIZE = 6, SW_MAXIMIZE = 3, SW_RESTORE = 9 };

// Messages.
LRESULT DefWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Runs the window's procedure on the UI thread and returns its result; from
// another thread it blocks until the UI thread has handled the message.
LRESULT SendMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Queues the message for the window's procedure on the UI thread and returns
// at once, from any thread; a window destroyed before then never gets it.
BOOL PostMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Runs the message loop until the quit message; returns its exit code.
int RunMessageLoop();
void PostQuitMessage(int nExitCode);
// Joins a worker thread from the UI thread while still serving the messages
// that the worker sends to windows, so a send and a join cannot deadlock.
void WaitForThread(std::thread& thread);

// Painting. The device context of BeginPaint paints the window; the one of
// GetDC paints an overlay that the next invalidation wipes.
BOOL InvalidateRect(HWND hWnd, const RECT* pRect, BOOL bErase);
BOOL UpdateWindow(HWND hWnd);
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* pPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* pPaint);
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
BOOL DrawFocusRect(HDC hDC, const RECT* pRect);

// Timers: WM_TIMER with the id in wParam every nElapse milliseconds.
UINT SetTimer(HWND hWnd, UINT nIdEvent, UINT nElapse, void* pReserved);
BOOL KillTimer(HWND hWnd, UINT nIdEvent);

// Scroll bars of a window; a bar shows while its range exceeds its page.
int SetScrollInfo(HWND hWnd, int nBar, const SCROLLINFO* pInfo, BOOL bRedraw);
BOOL GetScrollInfo(HWND hWnd, int nBar, SCROLLINFO* pInfo);
BOOL ScrollWindow(HWND hWnd, int dx, int dy, const RECT* pRect, const RECT* pClip);

// Cursors, icons and fonts.
HCURSOR LoadCursor(HINSTANCE hInstance, int nId);
HCURSOR SetCursor(HCURSOR hCursor);
HICON LoadIcon(HINSTANCE hInstance, unsigned nId);
BOOL DestroyIcon(HICON hIcon);
// A font by face name, pixel height and weight (400 normal, 700 bold).
HFONT CreateFont(int nHeight, int nWeight, unsigned nCharSet, const char* pFace);
BOOL DeleteObject(HFONT hFont);
void SetWindowFont(HWND hWnd, HFONT hFont);

// Input state: the state as of the input message being handled.
short GetKeyState(int nVirtKey);
BOOL GetCursorPos(POINT* pPoint);
