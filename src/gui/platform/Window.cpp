/*
 * Emulates a window-message API on Qt widgets, keeping for each handle its procedure, outer
 * widget, class, style, id and menu in a global table. A class window's handle is its client
 * WindowWidget; built-in controls and MDI clients are handles too. SendMessage calls the recorded
 * procedure on the UI thread, and DefWindowProc gives the default answers. Timers, focus, paint
 * contexts, scroll state, cursors and fonts map onto Qt objects keyed by the same handles. Both
 * DestroyWindow and Qt's own deletion remove a handle's entry and its timers.
 */
#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <map>
#include <unordered_map>

#include "platform/WindowInternal.h"

namespace {

// A function-local static is built on first use, so classes registered during static
// initialisation find the map ready.
std::map<std::string, WNDCLASS>& Classes()
{
    static std::map<std::string, WNDCLASS> classes;  // filled before main by the application object
    return classes;
}

// An entry exists from RegisterHandle until Forget, and most calls here fail once it is gone.
std::unordered_map<HWND, WindowInfo> g_windows;
// One QTimer per (window, id), each parented to its window.
std::map<std::pair<HWND, UINT>, QTimer*> g_timers;
// The last cursor set, returned by the next SetCursor.
HCURSOR g_hCursor = nullptr;
WindowWidget* g_pMouseWnd = nullptr;  // the window of the mouse message being handled
Qt::KeyboardModifiers g_keyMods;
// Set by PostQuitMessage, so a quit posted before the loop starts makes RunMessageLoop skip exec.
bool g_bQuit = false;
int g_nQuitCode = 0;

const QSize kDefaultTopSize(1024, 768);
// Room left around a placed top-level window for the frame the system draws.
constexpr int kDefaultTopMargin = 40;

// A top-level window the system places fits the screen's free area, so that
// none of its edges, its status bar among them, is cut off.
QRect TopLevelGeometry(int x, int y, int nWidth, int nHeight)
{
    // Explicit positions are kept as given; only a default position is fitted. Example: a free
    // area of 1280x720 at (0,0) bounds the default 1024x768 to 1024x640, placed at (40,40).
    QRect rc = OuterGeometry(x, y, nWidth, nHeight, kDefaultTopSize);
    QScreen* pScreen = QGuiApplication::primaryScreen();
    if (x != CW_USEDEFAULT || !pScreen) return rc;
    const QRect rcFree = pScreen->availableGeometry();
    const QSize sizeMargin(2 * kDefaultTopMargin, 2 * kDefaultTopMargin);
    rc.setSize(rc.size().boundedTo(rcFree.size() - sizeMargin));
    rc.moveTopLeft(rcFree.topLeft() + QPoint(kDefaultTopMargin, kDefaultTopMargin));
    return rc;
}

// A registered handle with an empty class name gives null. Any other handle, registered or not, is
// cast, and the cast gives null when the handle is not a WindowWidget.
WindowWidget* ClassWindow(HWND hWnd)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    return pInfo && pInfo->sClass.empty() ? nullptr : dynamic_cast<WindowWidget*>(hWnd);
}

// A child gets a frame when its style asks for one, parented to hParent, 100x100 by default. A
// top-level window gets a QMainWindow under the parent's top window. The handle is registered
// before the creation messages, so the procedure can already be reached from within them.
HWND CreateClassWindow(const WNDCLASS& cls, const char* pTitle, UINT nStyle, int x, int y, int nWidth,
                       int nHeight, HWND hParent, HMENU hMenu)
{
    auto* pClient = new WindowWidget(cls.style);
    QWidget* pHolder = MakeClientHolder(pClient);
    QWidget* pOuter = pHolder;
    if (nStyle & WS_CHILD) {
        pOuter = MakeNonClientFrame(pHolder, pClient, nStyle, pTitle);
        pOuter->setParent(hParent);
        pOuter->setGeometry(OuterGeometry(x, y, nWidth, nHeight, QSize(100, 100)));
    } else {
        auto* pMain = new QMainWindow(hParent ? hParent->window() : nullptr);
        pMain->setCentralWidget(pHolder);
        pMain->setWindowTitle(QString::fromUtf8(pTitle ? pTitle : ""));
        pMain->setGeometry(TopLevelGeometry(x, y, nWidth, nHeight));
        pOuter = pMain;
    }
    WindowInfo info;
    info.pfnProc = cls.lpfnWndProc;
    info.pOuter = pOuter;
    info.sClass = cls.lpszClassName;
    info.nStyle = nStyle;
    // For a child the menu argument carries the control id, and only top-level windows get a menu
    // bar.
    info.nId = (nStyle & WS_CHILD) ? static_cast<int>(reinterpret_cast<intptr_t>(hMenu)) : 0;
    info.hMenu = (nStyle & WS_CHILD) ? nullptr : hMenu;
    RegisterHandle(pClient, info);
    if (info.hMenu) AttachMenuBar(pClient, pOuter, hMenu);
    WatchOuter(pOuter, pClient);
    if (!SendCreateMessages(pClient)) return nullptr;
    if (nStyle & WS_VISIBLE) (nStyle & WS_MAXIMIZE) ? pOuter->showMaximized() : pOuter->show();
    return pClient;
}

void KillTimersOf(HWND hWnd)
{
    // erase returns the next iterator, so the walk continues past each removed timer.
    for (auto it = g_timers.begin(); it != g_timers.end();) {
        if (it->first.first == hWnd) {
            delete it->second;
            it = g_timers.erase(it);
        } else {
            ++it;
        }
    }
}

// findChildren searches at any depth, so registered windows nested under holders and frames are
// found too.
std::vector<HWND> RegisteredDescendants(QWidget* pOuter)
{
    std::vector<HWND> vResult;
    for (QWidget* pChild : pOuter->findChildren<QWidget*>())
        if (g_windows.count(pChild)) vResult.push_back(pChild);
    return vResult;
}

// Clearing the mouse window stops SetCursor from reaching a widget that is going away.
void Forget(HWND hWnd)
{
    KillTimersOf(hWnd);
    if (g_pMouseWnd == hWnd) g_pMouseWnd = nullptr;
    g_windows.erase(hWnd);
}

}  // namespace

// ---- handle table ----------------------------------------------------------

WindowInfo* FindWindowInfo(HWND hWnd)
{
    auto it = g_windows.find(hWnd);
    return it == g_windows.end() ? nullptr : &it->second;
}

// For a window removed through DestroyWindow, Forget runs again when deleteLater deletes it, and
// that second run finds nothing left to remove.
void RegisterHandle(HWND hWnd, const WindowInfo& info)
{
    g_windows[hWnd] = info;
    // Widgets that Qt deletes with their parent leave the table as well.
    QObject::connect(hWnd, &QObject::destroyed, [hWnd] { Forget(hWnd); });
}

bool FindClass(const char* pClassName, WNDCLASS* pClass)
{
    // A null name is looked up as the empty string.
    auto it = Classes().find(pClassName ? pClassName : "");
    if (it == Classes().end()) return false;
    *pClass = it->second;
    return true;
}

bool IsUiThread()
{
    // Without an application object, every thread counts as the UI thread.
    QCoreApplication* pApp = QCoreApplication::instance();
    return !pApp || QThread::currentThread() == pApp->thread();
}

LRESULT ControlProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

bool SendCreateMessages(HWND hWnd)
{
    // The creation message is the first one the program handles; what comes
    // before it finds no object bound to the window yet.
    SendMessage(hWnd, WM_NCCREATE, 0, 0);
    // When WM_CREATE answers -1, creation fails: the window gets WM_DESTROY, leaves the table and
    // is deleted later.
    if (SendMessage(hWnd, WM_CREATE, 0, 0) != -1) return true;
    DestroyWindow(hWnd);
    return false;
}

QRect OuterGeometry(int x, int y, int nWidth, int nHeight, const QSize& sizeDefault)
{
    // A default position gives (40,40) and ignores y; a default width takes the whole default size
    // and ignores nHeight.
    if (x == CW_USEDEFAULT) x = y = 40;
    if (nWidth == CW_USEDEFAULT) {
        nWidth = sizeDefault.width();
        nHeight = sizeDefault.height();
    }
    return QRect(x, y, nWidth, nHeight);
}

// ---- classes and windows ---------------------------------------------------

BOOL RegisterClass(const WNDCLASS* pClass)
{
    // A null name or a name already registered is refused, and the earlier registration is kept.
    if (!pClass || !pClass->lpszClassName || Classes().count(pClass->lpszClassName)) return FALSE;
    Classes()[pClass->lpszClassName] = *pClass;
    return TRUE;
}

BOOL UnregisterClass(const char* pClassName, HINSTANCE)
{
    return Classes().erase(pClassName ? pClassName : "") ? TRUE : FALSE;
}

HINSTANCE GetModuleHandle(const char*)
{
    // Every caller gets the same non-null address.
    static int nModule;  // the program is its only module
    return &nModule;
}

HWND CreateWindowEx(UINT nExStyle, const char* pClassName, const char* pWindowName, UINT nStyle, int x, int y,
                    int nWidth, int nHeight, HWND hParent, HMENU hMenu, HINSTANCE, void* pParam)
{
    std::string sClass(pClassName ? pClassName : "");
    WNDCLASS cls;
    if (FindClass(pClassName, &cls))
        return CreateClassWindow(cls, pWindowName, nStyle, x, y, nWidth, nHeight, hParent, hMenu);
    // Unregistered names go to the MDI client for "MDICLIENT" and to the built-in controls
    // otherwise. For these, only an explicit x applies the geometry.
    int nId = static_cast<int>(reinterpret_cast<intptr_t>(hMenu));
    HWND hWnd = sClass == "MDICLIENT"
                    ? CreateMdiClient(hParent, nStyle, nId, static_cast<const CLIENTCREATESTRUCT*>(pParam))
                    : CreateControl(pClassName, pWindowName, nStyle, nExStyle, hParent, nId);
    if (!hWnd) return nullptr;
    if (x != CW_USEDEFAULT) hWnd->setGeometry(x, y, nWidth, nHeight);
    if (nStyle & WS_VISIBLE) hWnd->show();
    return hWnd;
}

BOOL DestroyWindow(HWND hWnd)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    // A WM_DESTROY handler that calls DestroyWindow again for the same window gets FALSE instead
    // of recursing.
    if (!pInfo || pInfo->bDestroying) return FALSE;
    pInfo->bDestroying = true;
    QWidget* pOuter = pInfo->pOuter;
    // Collected before any WM_DESTROY, so the list holds the children as they were when
    // destruction began.
    std::vector<HWND> vChildren = RegisteredDescendants(pOuter);
    // The window hears of its end before its children do.
    SendMessage(hWnd, WM_DESTROY, 0, 0);
    for (HWND hChild : vChildren) {
        WindowInfo* pChild = FindWindowInfo(hChild);
        // Skips children already being destroyed by a nested DestroyWindow from a handler.
        if (!pChild || pChild->bDestroying) continue;
        pChild->bDestroying = true;
        SendMessage(hChild, WM_DESTROY, 0, 0);
    }
    // Entries are removed only after every WM_DESTROY has been sent, so handlers can still reach
    // the children.
    for (HWND hChild : vChildren) Forget(hChild);
    Forget(hWnd);
    ForgetMdiChild(pOuter);
    pOuter->hide();
    // Deletion waits for the event loop, so a DestroyWindow called from code running on this
    // widget does not delete the widget under it.
    pOuter->deleteLater();
    return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
    return FindWindowInfo(hWnd) ? TRUE : FALSE;
}

HWND GetParent(HWND hWnd)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    if (!pInfo) return nullptr;
    // Walks up from the outer widget past holders, frames and unregistered widgets to the nearest
    // registered ancestor.
    for (QWidget* p = pInfo->pOuter->parentWidget(); p; p = p->parentWidget())
        if (g_windows.count(p)) return p;
    return nullptr;
}

HMENU GetMenu(HWND hWnd)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    return pInfo ? pInfo->hMenu : nullptr;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    if (!pInfo) return FALSE;
    // Returns the visibility before the call; any command not listed just shows the window.
    BOOL bWasVisible = pInfo->pOuter->isVisible();
    switch (nCmdShow) {
    case SW_HIDE: pInfo->pOuter->hide(); break;
    case SW_MINIMIZE: pInfo->pOuter->showMinimized(); break;
    case SW_MAXIMIZE: pInfo->pOuter->showMaximized(); break;
    case SW_RESTORE: pInfo->pOuter->showNormal(); break;
    default: pInfo->pOuter->show(); break;
    }
    return bWasVisible;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    if (!pInfo) return FALSE;
    // The rectangle applies to the outer widget, frame included.
    pInfo->pOuter->setGeometry(x, y, nWidth, nHeight);
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* pRect)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    if (!pInfo || !pRect) return FALSE;
    QWidget* pOuter = pInfo->pOuter;
    // A top-level window reports Qt's frame geometry, system frame included; a child reports its
    // outer widget's screen origin and size.
    QRect rc = pOuter->isWindow() ? pOuter->frameGeometry()
                                  : QRect(pOuter->mapToGlobal(QPoint(0, 0)), pOuter->size());
    *pRect = {rc.left(), rc.top(), rc.left() + rc.width(), rc.top() + rc.height()};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* pRect)
{
    if (!FindWindowInfo(hWnd) || !pRect) return FALSE;
    *pRect = {0, 0, hWnd->width(), hWnd->height()};
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* pPoint)
{
    if (!FindWindowInfo(hWnd) || !pPoint) return FALSE;
    QPoint pt = hWnd->mapFromGlobal(QPoint(pPoint->x, pPoint->y));
    *pPoint = {pt.x(), pt.y()};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* pPoint)
{
    if (!FindWindowInfo(hWnd) || !pPoint) return FALSE;
    QPoint pt = hWnd->mapToGlobal(QPoint(pPoint->x, pPoint->y));
    *pPoint = {pt.x(), pt.y()};
    return TRUE;
}

// A window inside an MDI child makes that child the active one, even while
// the program's window is not the active one on the screen.
HWND SetFocus(HWND hWnd)
{
    HWND hOld = GetFocus();
    // An unknown handle leaves focus alone and gets the current focus back.
    if (!FindWindowInfo(hWnd)) return hOld;
    for (QWidget* p = hWnd; p; p = p->parentWidget()) {
        auto* pSub = qobject_cast<QMdiSubWindow*>(p);
        if (pSub && pSub->mdiArea()) {
            pSub->mdiArea()->setActiveSubWindow(pSub);
            break;
        }
    }
    hWnd->setFocus(Qt::OtherFocusReason);
    return hOld;
}

HWND GetFocus()
{
    QWidget* pFocus = QApplication::focusWidget();
    // Null when the focused widget is not a registered handle, or when nothing has focus.
    return FindWindowInfo(pFocus) ? pFocus : nullptr;
}

// ---- messages --------------------------------------------------------------

LRESULT DefWindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    // Unknown handles and unhandled messages get 0.
    if (!pInfo) return 0;
    switch (nMsg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_ERASEBKGND: {
        WindowWidget* pWnd = ClassWindow(hWnd);
        // Erasing happens only inside a paint, where a paint context exists; 1 reports that the
        // background was erased.
        if (!pWnd || !pWnd->PaintDC()) return 0;
        pWnd->PaintDC()->pPainter->fillRect(pWnd->rect(), pWnd->palette().color(QPalette::Window));
        return 1;
    }
    case WM_SETICON: {
        auto* pIcon = reinterpret_cast<QIcon*>(lParam);
        // The widget keeps its own copy of the icon, so the QIcon behind lParam stays the
        // caller's.
        if (pIcon) pInfo->pOuter->setWindowIcon(*pIcon);
        return 0;
    }
    case WM_NCHITTEST:
        return DefaultHitTest(pInfo->pOuter, hWnd, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    default:
        (void)wParam;
        return 0;
    }
}

LRESULT SendMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // On any other thread the same call is re-made on the UI thread through CallOnUiThread, and
    // its result is returned.
    if (!IsUiThread()) return CallOnUiThread([=] { return SendMessage(hWnd, nMsg, wParam, lParam); });
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    // A registered handle without a procedure also gets 0.
    if (!pInfo || !pInfo->pfnProc) return 0;
    return pInfo->pfnProc(hWnd, nMsg, wParam, lParam);
}

int RunMessageLoop()
{
    // The flag is reset afterwards so a later loop can run; the code from the last PostQuitMessage
    // is returned.
    if (!g_bQuit) QApplication::exec();
    g_bQuit = false;
    return g_nQuitCode;
}

void PostQuitMessage(int nExitCode)
{
    g_bQuit = true;
    g_nQuitCode = nExitCode;
    // QCoreApplication::exit does nothing while no event loop runs, which is why the flag above is
    // kept as well.
    QCoreApplication::exit(nExitCode);
}

// ---- painting --------------------------------------------------------------

BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL)
{
    if (!IsUiThread()) {
        InvalidateFromOtherThread(hWnd);
        return TRUE;
    }
    // The rectangle and the erase flag are ignored, and the whole window is scheduled for
    // repainting.
    if (!FindWindowInfo(hWnd)) return FALSE;
    if (WindowWidget* pWnd = ClassWindow(hWnd)) pWnd->ClearOverlay();
    hWnd->update();
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!FindWindowInfo(hWnd)) return FALSE;
    // repaint paints at once, while InvalidateRect's update waits for the event loop.
    hWnd->repaint();
    return TRUE;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* pPaint)
{
    WindowWidget* pWnd = ClassWindow(hWnd);
    // Outside a paint every caller gets this one shared static context, so the result is never
    // null. The paint rectangle is always the whole client area.
    static DeviceContext dcNone;  // outside a paint there is nothing to paint on
    HDC hDC = pWnd && pWnd->PaintDC() ? pWnd->PaintDC() : &dcNone;
    if (pPaint) *pPaint = {hDC, {0, 0, hWnd ? hWnd->width() : 0, hWnd ? hWnd->height() : 0}};
    return hDC;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*)
{
    return TRUE;
}

HDC GetDC(HWND hWnd)
{
    // Released with ReleaseDC, which deletes the context's painter and schedules a repaint.
    WindowWidget* pWnd = ClassWindow(hWnd);
    return pWnd ? pWnd->OverlayDC() : nullptr;
}

int ReleaseDC(HWND hWnd, HDC hDC)
{
    // A context without a painter gives 0, so releasing the same context twice does nothing the
    // second time.
    if (!hDC || !hDC->pPainter) return 0;
    delete hDC->pPainter;
    hDC->pPainter = nullptr;
    if (FindWindowInfo(hWnd)) hWnd->update();
    return 1;
}

BOOL DrawFocusRect(HDC hDC, const RECT* pRect)
{
    if (!hDC || !hDC->pPainter || !pRect) return FALSE;
    QPainter* p = hDC->pPainter;
    p->save();
    p->setPen(QPen(Qt::black, 1, Qt::DotLine));
    p->setBrush(Qt::NoBrush);
    // RECT's exclusive right and bottom become QRect's inclusive ones, and normalized() orders
    // reversed corners. Example: {10,10,20,15} outlines pixels 10..19 across and 10..14 down.
    p->drawRect(QRect(QPoint(pRect->left, pRect->top), QPoint(pRect->right - 1, pRect->bottom - 1)).normalized());
    p->restore();
    return TRUE;
}

// ---- timers ----------------------------------------------------------------

UINT SetTimer(HWND hWnd, UINT nIdEvent, UINT nElapse, void*)
{
    if (!FindWindowInfo(hWnd)) return 0;
    // One timer per window and id. Setting it again restarts the same timer with the new interval
    // instead of adding another.
    QTimer*& pTimer = g_timers[{hWnd, nIdEvent}];
    if (!pTimer) {
        pTimer = new QTimer(hWnd);
        QObject::connect(pTimer, &QTimer::timeout, [hWnd, nIdEvent] { SendMessage(hWnd, WM_TIMER, nIdEvent, 0); });
    }
    pTimer->start(static_cast<int>(nElapse));
    return nIdEvent ? nIdEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT nIdEvent)
{
    auto it = g_timers.find({hWnd, nIdEvent});
    if (it == g_timers.end()) return FALSE;
    // Deleting the timer also stops it.
    delete it->second;
    g_timers.erase(it);
    return TRUE;
}

// ---- scroll bars -----------------------------------------------------------

int SetScrollInfo(HWND hWnd, int nBar, const SCROLLINFO* pInfo, BOOL)
{
    WindowWidget* pWnd = ClassWindow(hWnd);
    // Only SB_HORZ through SB_VERT have state; any other bar gives 0.
    if (!pWnd || !pInfo || nBar < SB_HORZ || nBar > SB_VERT) return 0;
    SCROLLINFO& si = pWnd->ScrollState(nBar);
    if (pInfo->fMask & SIF_RANGE) {
        si.nMin = pInfo->nMin;
        si.nMax = pInfo->nMax;
    }
    if (pInfo->fMask & SIF_PAGE) si.nPage = pInfo->nPage;
    if (pInfo->fMask & SIF_POS) si.nPos = pInfo->nPos;
    // The position stays within what the page leaves of the range.
    int nTop = si.nMax - std::max(static_cast<int>(si.nPage) - 1, 0);
    si.nPos = std::max(si.nMin, std::min(si.nPos, std::max(nTop, si.nMin)));
    pWnd->SyncScrollBar(nBar);
    // The position is returned after clamping.
    return si.nPos;
}

BOOL GetScrollInfo(HWND hWnd, int nBar, SCROLLINFO* pInfo)
{
    WindowWidget* pWnd = ClassWindow(hWnd);
    if (!pWnd || !pInfo || nBar < SB_HORZ || nBar > SB_VERT) return FALSE;
    const SCROLLINFO& si = pWnd->ScrollState(nBar);
    if (pInfo->fMask & SIF_RANGE) {
        pInfo->nMin = si.nMin;
        pInfo->nMax = si.nMax;
    }
    if (pInfo->fMask & SIF_PAGE) pInfo->nPage = si.nPage;
    if (pInfo->fMask & SIF_POS) pInfo->nPos = si.nPos;
    // Only members named in fMask are written; the rest keep the caller's values.
    if (pInfo->fMask & SIF_TRACKPOS) pInfo->nTrackPos = si.nTrackPos;
    return TRUE;
}

BOOL ScrollWindow(HWND hWnd, int dx, int dy, const RECT*, const RECT*)
{
    if (!FindWindowInfo(hWnd)) return FALSE;
    // QWidget::scroll moves the existing pixels and repaints what is uncovered; both rectangle
    // arguments are ignored.
    hWnd->scroll(dx, dy);
    return TRUE;
}

// ---- cursors, icons, fonts -------------------------------------------------

HCURSOR LoadCursor(HINSTANCE, int nId)
{
    // Static objects, so the handles stay valid for the whole program; an unknown id gives null.
    static const CursorShape arrow{Qt::ArrowCursor}, cross{Qt::CrossCursor}, sizeAll{Qt::SizeAllCursor},
        sizeNwse{Qt::SizeFDiagCursor};
    switch (nId) {
    case IDC_ARROW: return &arrow;
    case IDC_CROSS: return &cross;
    case IDC_SIZEALL: return &sizeAll;
    case IDC_SIZENWSE: return &sizeNwse;
    default: return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR hOld = g_hCursor;
    g_hCursor = hCursor;
    // The cursor changes at once only while a mouse message is being handled; otherwise it is just
    // remembered.
    if (g_pMouseWnd) g_pMouseWnd->SetCursorShape(hCursor);
    return hOld;
}

BOOL DestroyIcon(HICON hIcon)
{
    delete hIcon;
    return TRUE;
}

HFONT CreateFont(int nHeight, int nWeight, unsigned, const char* pFace)
{
    auto* pFont = new QFont(QString::fromUtf8(pFace ? pFace : ""));
    pFont->setStyleHint(QFont::TypeWriter);
    if (nHeight) pFont->setPixelSize(std::abs(nHeight));
    pFont->setWeight(nWeight >= 700 ? QFont::Bold : QFont::Normal);
    return pFont;
}

BOOL DeleteObject(HFONT hFont)
{
    delete hFont;
    return TRUE;
}

void SetWindowFont(HWND hWnd, HFONT hFont)
{
    // The widget keeps its own copy of the font.
    if (FindWindowInfo(hWnd) && hFont) hWnd->setFont(*hFont);
}

// ---- input state -----------------------------------------------------------

void NoteInputModifiers(Qt::KeyboardModifiers mods)
{
    g_keyMods = mods;
}

short GetKeyState(int nVirtKey)
{
    // Only Ctrl, Shift and Alt are known, read from the modifiers noted with the last input. A key
    // that is down gets the high bit, and there is no toggle bit.
    Qt::KeyboardModifier mod = nVirtKey == VK_CONTROL ? Qt::ControlModifier
                               : nVirtKey == VK_SHIFT ? Qt::ShiftModifier
                               : nVirtKey == VK_MENU  ? Qt::AltModifier
                                                      : Qt::NoModifier;
    return mod != Qt::NoModifier && (g_keyMods & mod) ? static_cast<short>(0x8000) : 0;
}

BOOL GetCursorPos(POINT* pPoint)
{
    if (!pPoint) return FALSE;
    QPoint pt = QCursor::pos();
    *pPoint = {pt.x(), pt.y()};
    return TRUE;
}

void WindowWidget::SetCursorShape(HCURSOR hCursor)
{
    // A null cursor leaves the current shape in place.
    if (hCursor) setCursor(static_cast<Qt::CursorShape>(hCursor->nShape));
}

void NoteMouseWindow(WindowWidget* pWnd)
{
    g_pMouseWnd = pWnd;
}
