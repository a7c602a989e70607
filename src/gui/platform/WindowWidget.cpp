/*
 * Adapts a Qt widget to a window-message model: each Qt paint, resize, key, mouse, wheel and focus
 * event on the client becomes a WM_ message sent to the widget itself through SendMessage. An
 * OuterWatcher filter on the outer frame or MDI child turns its close, move, state-change and key
 * events into messages as well, and a close only asks the client. MakeClientHolder lays the client
 * out in a grid beside two scroll bars. The bars report user actions as WM_HSCROLL/WM_VSCROLL,
 * while their visible position follows the window's own scroll info in m_scroll through
 * SyncScrollBar. While WM_PAINT runs, m_pPaintDC points at a device context on the widget, and an
 * overlay image is drawn over whatever the client painted.
 */
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QWheelEvent>

#include "platform/WindowInternal.h"

namespace {

// Builds the MK_ flag word from Qt's buttons and modifiers; Alt has no flag and is dropped. For
// example, the left button held with Ctrl gives MK_LBUTTON | MK_CONTROL.
WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM w = 0;
    if (buttons & Qt::LeftButton) w |= MK_LBUTTON;
    if (buttons & Qt::RightButton) w |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) w |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) w |= MK_SHIFT;
    if (mods & Qt::ControlModifier) w |= MK_CONTROL;
    return w;
}

// MAKELPARAM puts x in the low word and y in the high word, the layout the
// GET_X_LPARAM/GET_Y_LPARAM readers expect.
LPARAM PackPoint(const QPoint& pt)
{
    return MAKELPARAM(pt.x(), pt.y());
}

// Turns what happens to the outer widget (frame, MDI child frame) into the
// client's messages: the close box asks, it does not close.
class OuterWatcher : public QObject {
public:
    // Parented to the outer widget, so Qt deletes the watcher along with it.
    OuterWatcher(QWidget* pOuter, WindowWidget* pClient) : QObject(pOuter), m_pClient(pClient) {}

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        switch (pEvent->type()) {
        // Ignoring the event keeps the frame open and returning true stops Qt's own handling;
        // whether it really closes is up to the client's WM_CLOSE handler.
        case QEvent::Close:
            pEvent->ignore();
            m_pClient->Send(WM_CLOSE, 0, 0);
            return true;
        case QEvent::Move: {
            // Reports the client's offset inside its top-level window, not the outer widget's
            // screen position; returning false lets Qt still move the frame.
            QPoint pt = m_pClient->mapTo(m_pClient->window(), QPoint(0, 0));
            m_pClient->Send(WM_MOVE, 0, PackPoint(pt));
            return false;
        }
        case QEvent::WindowStateChange:
            // A minimize, maximize or restore is passed on with SizeType() so the client learns
            // the new state; the size sent is the client's current one.
            m_pClient->Send(WM_SIZE, m_pClient->SizeType(), MAKELPARAM(m_pClient->width(), m_pClient->height()));
            return false;
        // The outer widget consumes a key only when VirtualKeyOf maps it; unmapped keys keep their
        // normal Qt handling.
        case QEvent::KeyPress: return m_pClient->SendKey(WM_KEYDOWN, static_cast<QKeyEvent*>(pEvent));
        default:
            return false;
        }
    }

private:
    WindowWidget* m_pClient;
};

}  // namespace

// Mouse tracking makes WM_MOUSEMOVE arrive with no button held, and StrongFocus lets the widget
// take key events. WA_OpaquePaintEvent tells Qt the widget paints every pixel itself, so Qt clears
// no background before WM_PAINT.
WindowWidget::WindowWidget(UINT nClassStyle) : m_bDblClks(nClassStyle & CS_DBLCLKS)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

LRESULT WindowWidget::Send(UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(this, nMsg, wParam, lParam);
}

WPARAM WindowWidget::SizeType() const
{
    // The state comes from the outer widget recorded in WindowInfo, because that widget is the one
    // minimized or maximized; an unregistered widget asks itself. Minimized is tested first.
    const WindowInfo* pInfo = FindWindowInfo(const_cast<WindowWidget*>(this));
    const QWidget* pOuter = pInfo ? pInfo->pOuter : this;
    if (pOuter->isMinimized()) return SIZE_MINIMIZED;
    return pOuter->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

HDC WindowWidget::OverlayDC()
{
    // The image is reallocated and cleared to transparent only when its size no longer matches the
    // widget's, so earlier overlay drawing survives repeated calls at the same size.
    if (m_imgOverlay.size() != size()) {
        m_imgOverlay = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_imgOverlay.fill(Qt::transparent);
    }
    // Each call ends the previous painter and starts a new one on the image; the returned context
    // is a member and stays valid as long as the widget does.
    delete m_dcOverlay.pPainter;
    m_dcOverlay.pPainter = new QPainter(&m_imgOverlay);
    return &m_dcOverlay;
}

void WindowWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DeviceContext dc{&painter};
    // m_pPaintDC points at a stack object, so it is set only for the two sends and reset before
    // the painter goes out of scope. Erase is sent before paint, as the client expects.
    m_pPaintDC = &dc;
    Send(WM_ERASEBKGND, 0, 0);
    Send(WM_PAINT, 0, 0);
    m_pPaintDC = nullptr;
    if (!m_imgOverlay.isNull()) {
        // Any transform the client left on the painter is cleared so the overlay lands at the
        // widget's origin.
        painter.resetTransform();
        painter.drawImage(0, 0, m_imgOverlay);
    }
}

void WindowWidget::resizeEvent(QResizeEvent*)
{
    Send(WM_SIZE, SizeType(), MAKELPARAM(width(), height()));
}

bool WindowWidget::SendKey(UINT nMsg, const QKeyEvent* pEvent)
{
    // Modifiers are recorded before the send so the handler can query them. The repeat count is
    // always 1, and the return value tells OuterWatcher whether the key was used.
    NoteInputModifiers(pEvent->modifiers());
    const WPARAM vk = VirtualKeyOf(pEvent->key());
    if (vk) Send(nMsg, vk, 1);
    return vk != 0;
}

void WindowWidget::keyPressEvent(QKeyEvent* pEvent) { SendKey(WM_KEYDOWN, pEvent); }

void WindowWidget::keyReleaseEvent(QKeyEvent* pEvent) { SendKey(WM_KEYUP, pEvent); }

LRESULT WindowWidget::SendMouse(UINT nMsg, QMouseEvent* pEvent)
{
    NoteInputModifiers(pEvent->modifiers());
    // Records this widget as the one under the mouse before the handler runs; the position is in
    // client coordinates.
    NoteMouseWindow(this);
    return Send(nMsg, MouseKeyFlags(pEvent->buttons(), pEvent->modifiers()), PackPoint(pEvent->position().toPoint()));
}

void WindowWidget::mousePressEvent(QMouseEvent* pEvent)
{
    // Middle-button presses produce no message and appear only in the flags of other mouse
    // messages.
    if (pEvent->button() == Qt::LeftButton) SendMouse(WM_LBUTTONDOWN, pEvent);
    if (pEvent->button() == Qt::RightButton) SendMouse(WM_RBUTTONDOWN, pEvent);
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton) SendMouse(WM_LBUTTONUP, pEvent);
    if (pEvent->button() == Qt::RightButton) SendMouse(WM_RBUTTONUP, pEvent);
}

void WindowWidget::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    // Without double-click messages in its class a window sees a second press.
    if (pEvent->button() == Qt::LeftButton) SendMouse(m_bDblClks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, pEvent);
    // A right double-click always arrives as a second press; no right double-click message is
    // sent.
    if (pEvent->button() == Qt::RightButton) SendMouse(WM_RBUTTONDOWN, pEvent);
}

void WindowWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    SendMouse(WM_MOUSEMOVE, pEvent);
}

void WindowWidget::wheelEvent(QWheelEvent* pEvent)
{
    NoteInputModifiers(pEvent->modifiers());
    // Only the vertical delta is used, so a purely horizontal scroll sends nothing. A delta of
    // -120 goes into the high word of wParam truncated to 16 bits, and GET_WHEEL_DELTA_WPARAM
    // reads it back as signed. The point is in screen coordinates, unlike the client coordinates
    // of the other mouse messages.
    int nDelta = pEvent->angleDelta().y();
    if (nDelta == 0) return;
    WPARAM flags = MouseKeyFlags(pEvent->buttons(), pEvent->modifiers());
    Send(WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<unsigned>(nDelta)), PackPoint(pEvent->globalPosition().toPoint()));
}

void WindowWidget::focusInEvent(QFocusEvent*)
{
    Send(WM_SETFOCUS, 0, 0);
}

// ---- scroll bars -----------------------------------------------------------

void WindowWidget::AttachScrollBars(QScrollBar* pHorz, QScrollBar* pVert)
{
    // Slot indices SB_HORZ/SB_VERT double as the index into m_scroll. Bars start hidden until
    // SyncScrollBar finds more units than a page. With tracking off, a drag does not change the
    // bar's value; only the slider position moves.
    m_pBars[SB_HORZ] = pHorz;
    m_pBars[SB_VERT] = pVert;
    for (int nBar : {SB_HORZ, SB_VERT}) {
        QScrollBar* pBar = m_pBars[nBar];
        pBar->hide();
        pBar->setTracking(false);
        QObject::connect(pBar, &QAbstractSlider::actionTriggered, [this, nBar](int nAction) {
            OnScrollAction(nBar, nAction);
        });
        QObject::connect(pBar, &QAbstractSlider::sliderReleased, [this, nBar] {
            // On release, the final thumb position goes out as SB_THUMBPOSITION. SyncScrollBar
            // then puts the bar wherever the window's scroll info now says, which may differ from
            // where the user dropped it.
            m_scroll[nBar].nTrackPos = m_pBars[nBar]->sliderPosition();
            Send(nBar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_scroll[nBar].nTrackPos), 0);
            SyncScrollBar(nBar);
        });
    }
}

void WindowWidget::OnScrollAction(int nBar, int nAction)
{
    // Any action not listed returns without a message. nTrackPos takes the slider position Qt has
    // already adjusted for the action, so a page-down carries the position Qt would have moved to.
    // For every code except a thumb drag, the thumb is put back at nPos, so the bar only moves
    // when the window updates its own scroll info.
    unsigned nCode = SB_ENDSCROLL;
    switch (nAction) {
    case QAbstractSlider::SliderSingleStepAdd: nCode = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: nCode = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: nCode = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: nCode = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: nCode = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: nCode = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: nCode = SB_THUMBTRACK; break;
    default: return;
    }
    QScrollBar* pBar = m_pBars[nBar];
    m_scroll[nBar].nTrackPos = pBar->sliderPosition();
    // The window moves the bar itself: only a thumb drag may change it here.
    if (nCode != SB_THUMBTRACK) pBar->setSliderPosition(m_scroll[nBar].nPos);
    Send(nBar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(nCode, m_scroll[nBar].nTrackPos), 0);
}

void WindowWidget::SyncScrollBar(int nBar)
{
    QScrollBar* pBar = m_pBars[nBar];
    if (!pBar) return;
    const SCROLLINFO& si = m_scroll[nBar];
    // Qt's maximum is the thumb's top position, while nMax is the last unit, so the range ends one
    // page short and never falls below nMin. For example, nMin 0, nMax 99 and nPage 10 give a
    // range of 0..90, a page step of 10, and a visible bar because 100 units exceed 10. A page of
    // 0 gives a step of 1 and a range up to nMax.
    int nTop = std::max(si.nMin, si.nMax - std::max(static_cast<int>(si.nPage) - 1, 0));
    // Blocking signals keeps these programmatic changes from firing actionTriggered or
    // sliderReleased, which would send scroll messages back to the window.
    QSignalBlocker block(pBar);
    pBar->setRange(si.nMin, nTop);
    pBar->setPageStep(std::max(1, static_cast<int>(si.nPage)));
    pBar->setValue(si.nPos);
    pBar->setSliderPosition(si.nPos);
    pBar->setVisible(si.nMax - si.nMin + 1 > static_cast<int>(si.nPage));
}

QWidget* MakeClientHolder(WindowWidget* pClient)
{
    // In the grid the client sits at (0,0), the vertical bar to its right and the horizontal bar
    // below it, leaving the corner cell empty. The focus proxy passes focus given to the holder on
    // to the client.
    auto* pHolder = new QWidget;
    auto* pGrid = new QGridLayout(pHolder);
    pGrid->setContentsMargins(0, 0, 0, 0);
    pGrid->setSpacing(0);
    auto* pHorz = new QScrollBar(Qt::Horizontal, pHolder);
    auto* pVert = new QScrollBar(Qt::Vertical, pHolder);
    // The toolkit's own scroll menu would be the only English text in the program.
    pHorz->setContextMenuPolicy(Qt::NoContextMenu);
    pVert->setContextMenuPolicy(Qt::NoContextMenu);
    pGrid->addWidget(pClient, 0, 0);
    pGrid->addWidget(pVert, 0, 1);
    pGrid->addWidget(pHorz, 1, 0);
    pClient->AttachScrollBars(pHorz, pVert);
    pHolder->setFocusProxy(pClient);
    return pHolder;
}

void WatchOuter(QWidget* pOuter, WindowWidget* pClient)
{
    // The watcher is a child of pOuter, so it lives exactly as long as the widget it filters.
    pOuter->installEventFilter(new OuterWatcher(pOuter, pClient));
}

WPARAM VirtualKeyOf(int nQtKey)
{
    // Letters map to the uppercase ASCII codes the virtual-key set uses, so Qt::Key_C gives 'A' +
    // 2 = 'C'. Digits and F1–F12 are contiguous ranges in the same way. Any key not listed yields
    // 0, meaning no message.
    if (nQtKey >= Qt::Key_A && nQtKey <= Qt::Key_Z) return 'A' + (nQtKey - Qt::Key_A);
    if (nQtKey >= Qt::Key_0 && nQtKey <= Qt::Key_9) return '0' + (nQtKey - Qt::Key_0);
    if (nQtKey >= Qt::Key_F1 && nQtKey <= Qt::Key_F12) return VK_F1 + (nQtKey - Qt::Key_F1);
    switch (nQtKey) {
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;  // Shift+Tab: the modifiers tell it
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
    }
}
