// What the window services share among themselves; the program's windows do
// not include this.
#pragma once

#include <QImage>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/Window.h"

struct CursorShape {
    int nShape;  // a Qt::CursorShape
};

// One live handle: a window of a registered class or a control.
struct WindowInfo {
    WNDPROC pfnProc = nullptr;
    QWidget* pOuter = nullptr;  // what moves, closes and is deleted with the window
    std::string sClass;
    UINT nStyle = 0;
    int nId = 0;
    HMENU hMenu = nullptr;
    bool bDestroying = false;
};

WindowInfo* FindWindowInfo(HWND hWnd);
// Enters a widget into the handle table; it leaves it when destroyed.
void RegisterHandle(HWND hWnd, const WindowInfo& info);
bool IsUiThread();
bool FindClass(const char* pClassName, WNDCLASS* pClass);
// Runs fn on the UI thread and returns its result, blocking the caller.
long CallOnUiThread(const std::function<long()>& fn);
// A repaint asked for by a thread other than the UI thread: done soon on the
// UI thread, together with the others that came meanwhile, 25 times a second
// at most.
void InvalidateFromOtherThread(HWND hWnd);
// The procedure of a window that has none of its own: default handling.
LRESULT ControlProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Sends WM_NCCREATE and WM_CREATE; false when creation was refused.
bool SendCreateMessages(HWND hWnd);
QRect OuterGeometry(int x, int y, int nWidth, int nHeight, const QSize& sizeDefault);

// Client area of a window of a registered class: turns Qt's events into the
// window's messages.
class WindowWidget : public QWidget {
public:
    explicit WindowWidget(UINT nClassStyle);

    LRESULT Send(UINT nMsg, WPARAM wParam, LPARAM lParam);
    // A key message of the window, WM_KEYDOWN or WM_KEYUP; false for keys the
    // program does not know.
    bool SendKey(UINT nMsg, const QKeyEvent* pEvent);
    HDC PaintDC() { return m_pPaintDC; }
    HDC OverlayDC();
    void ClearOverlay() { m_imgOverlay = QImage(); }
    void SetCursorShape(HCURSOR hCursor);
    SCROLLINFO& ScrollState(int nBar) { return m_scroll[nBar]; }
    QScrollBar* ScrollBar(int nBar) { return m_pBars[nBar]; }
    void AttachScrollBars(QScrollBar* pHorz, QScrollBar* pVert);
    void SyncScrollBar(int nBar);
    WPARAM SizeType() const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;

private:
    LRESULT SendMouse(UINT nMsg, QMouseEvent* pEvent);
    void OnScrollAction(int nBar, int nAction);

    bool m_bDblClks;
    HDC m_pPaintDC = nullptr;
    QImage m_imgOverlay;
    DeviceContext m_dcOverlay;
    SCROLLINFO m_scroll[2];
    QScrollBar* m_pBars[2] = {nullptr, nullptr};
};

// Builds the client widget of a window of a registered class inside a holder
// that carries its scroll bars; returns the holder.
QWidget* MakeClientHolder(WindowWidget* pClient);
// Puts a child window's holder into a frame with the caption bar and border
// its style asks for; returns the holder itself when it asks for neither.
QWidget* MakeNonClientFrame(QWidget* pHolder, WindowWidget* pClient, UINT nStyle, const char* pTitle);
// Hit test of a window at a screen point: its frame's parts, else client or nowhere.
LRESULT DefaultHitTest(QWidget* pOuter, HWND hWnd, const QPoint& ptScreen);
// Forwards close, move and state changes of an outer widget to the client,
// and the keys that reach the outer widget: a window without a focused child
// hears its keys itself.
void WatchOuter(QWidget* pOuter, WindowWidget* pClient);
// Virtual-key code of a Qt key, 0 for keys the program does not know.
WPARAM VirtualKeyOf(int nQtKey);
// Remembers the modifiers of the input event being handled.
void NoteInputModifiers(Qt::KeyboardModifiers mods);
// Remembers the window of the mouse message being handled, for SetCursor.
void NoteMouseWindow(WindowWidget* pWnd);

// Provided by the MDI and control services.
HWND CreateMdiClient(HWND hParent, UINT nStyle, int nId, const CLIENTCREATESTRUCT* pCreate);
void ForgetMdiChild(QWidget* pOuter);
HWND CreateControl(const char* pClassName, const char* pText, UINT nStyle, UINT nExStyle, HWND hParent, int nId);
// Puts a menu resource onto a top-level window's menu bar.
void AttachMenuBar(HWND hWnd, QWidget* pOuter, HMENU hMenu);
