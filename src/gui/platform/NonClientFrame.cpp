/*
 * Draws and drives a caption bar and border around a child window's holder widget, turning
 * left-button presses into moving, sizing, closing, minimising and maximising. Every press,
 * release and hover asks the client window through WM_NCHITTEST where the point lies. The default
 * answer comes from DefaultHitTest, which calls the frame's own HitTest, so a window procedure can
 * change the answer. A press records the hit, the global point and the geometry; moves then
 * translate or resize from those recorded values, and a release acts on the caption boxes.
 * MakeNonClientFrame builds the frame only for styles that ask for a border.
 */
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/WindowInternal.h"

namespace {

// Caption bar height in pixels, and also the side of each square caption box.
constexpr int kCaption = 18;
// Border width under WS_THICKFRAME; any other framed style gets 1 pixel and no sizing hits.
constexpr int kSizingBorder = 4;
// Upper bound on the width a minimised child keeps.
constexpr int kMinimizedWidth = 160;

// Which edges a sizing hit moves: left, top, right, bottom.
struct SizingEdges {
    int nHit;
    bool bLeft, bTop, bRight, bBottom;
} const kSizing[] = {
    {HTLEFT, true, false, false, false},       {HTRIGHT, false, false, true, false},
    {HTTOP, false, true, false, false},        {HTBOTTOM, false, false, false, true},
    {HTTOPLEFT, true, true, false, false},     {HTTOPRIGHT, false, true, true, false},
    {HTBOTTOMLEFT, true, false, false, true},  {HTBOTTOMRIGHT, false, false, true, true},
};

// Null for any hit that is not one of the eight sizing hits, so caption, client and box hits never
// resize.
const SizingEdges* EdgesOf(LRESULT nHit)
{
    for (const SizingEdges& e : kSizing)
        if (e.nHit == nHit) return &e;
    return nullptr;
}

// The cursor shown while hovering: opposite corners share a diagonal shape, and every non-sizing
// hit gets the arrow.
Qt::CursorShape CursorOf(LRESULT nHit)
{
    switch (nHit) {
    case HTTOP:
    case HTBOTTOM: return Qt::SizeVerCursor;
    case HTLEFT:
    case HTRIGHT: return Qt::SizeHorCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return Qt::SizeBDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

// The caption bar and sizing border of a child window. What a press on it
// does is decided by the window's own hit test, so a window can refuse to be
// moved or sized from some of its edges.
class NonClientFrame : public QWidget {
public:
    // The holder sits inside layout margins of the border width on each side, with the caption
    // added on top. A caption needs all the bits of WS_CAPTION, and the boxes appear only with a
    // caption.
    NonClientFrame(QWidget* pHolder, WindowWidget* pClient, UINT nStyle)
        : m_pClient(pClient),
          m_nBorder((nStyle & WS_THICKFRAME) ? kSizingBorder : 1),
          m_nCaption((nStyle & WS_CAPTION) == WS_CAPTION ? kCaption : 0),
          m_bCloseBox(m_nCaption && (nStyle & WS_SYSMENU)),
          m_bMinBox(m_nCaption && (nStyle & WS_MINIMIZEBOX)),
          m_bMaxBox(m_nCaption && (nStyle & WS_MAXIMIZEBOX))
    {
        auto* pLayout = new QVBoxLayout(this);
        pLayout->setContentsMargins(m_nBorder, m_nBorder + m_nCaption, m_nBorder, m_nBorder);
        pLayout->addWidget(pHolder);
        // Moves with no button held then arrive too, so the cursor can follow the hit under it.
        setMouseTracking(true);
    }

    // pt is in frame coordinates. Example: width 200, border 4, point (2,2) sets bLeft and bTop
    // and matches HTTOPLEFT. Each sizing entry needs its exact combination of flags, so a point
    // inside none of the strips matches none.
    LRESULT HitTest(const QPoint& pt) const
    {
        if (!rect().contains(pt)) return HTNOWHERE;
        const bool bLeft = pt.x() < m_nBorder, bRight = pt.x() >= width() - m_nBorder;
        const bool bTop = pt.y() < m_nBorder, bBottom = pt.y() >= height() - m_nBorder;
        // With a 1-pixel border nothing sizes, and the edge strips fall through to HTNOWHERE.
        if (m_nBorder == kSizingBorder) {
            for (const SizingEdges& e : kSizing)
                if (e.bLeft == bLeft && e.bTop == bTop && e.bRight == bRight && e.bBottom == bBottom) return e.nHit;
        }
        if (CaptionRect().contains(pt)) return CaptionHit(pt);
        // The y bound keeps out the top border and caption; the flags keep out the other three
        // edges.
        return pt.y() >= m_nBorder + m_nCaption && !bLeft && !bRight && !bBottom ? HTCLIENT : HTNOWHERE;
    }

protected:
    // Fills and outlines the frame, then paints the caption with its title and box glyphs, each
    // glyph inset 4 pixels into its box.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        if (!m_nCaption) return;
        painter.fillRect(CaptionRect(), palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(CaptionRect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
        if (m_bCloseBox) {
            QRect rcBox = BoxRect(HTCLOSE).adjusted(4, 4, -5, -5);
            painter.drawLine(rcBox.topLeft(), rcBox.bottomRight());
            painter.drawLine(rcBox.topRight(), rcBox.bottomLeft());
        }
        if (m_bMaxBox) painter.drawRect(BoxRect(HTMAXBUTTON).adjusted(4, 4, -5, -5));
        if (m_bMinBox) {
            QRect rcBox = BoxRect(HTMINBUTTON).adjusted(4, 4, -5, -5);
            painter.drawLine(rcBox.bottomLeft(), rcBox.bottomRight());
        }
    }

    void changeEvent(QEvent* pEvent) override
    {
        // Repaints so the caption shows the new title.
        if (pEvent->type() == QEvent::WindowTitleChange) update();
        QWidget::changeEvent(pEvent);
    }

    void mousePressEvent(QMouseEvent* pEvent) override
    {
        if (pEvent->button() != Qt::LeftButton) return;
        // Each later move is computed from these three press values, not from the previous move.
        m_nPressHit = AskHitTest(pEvent->globalPosition().toPoint());
        m_ptPress = pEvent->globalPosition().toPoint();
        m_rcPress = geometry();
    }

    void mouseMoveEvent(QMouseEvent* pEvent) override
    {
        const QPoint ptGlobal = pEvent->globalPosition().toPoint();
        // With the left button up, only the cursor shape follows the hit.
        if (!(pEvent->buttons() & Qt::LeftButton)) {
            setCursor(CursorOf(AskHitTest(ptGlobal)));
            return;
        }
        // A caption drag shifts the whole frame by the mouse's offset from the press. Example:
        // pressed at (100,50) and now at (130,45), so the geometry moves by (30,-5).
        if (m_nPressHit == HTCAPTION) setGeometry(m_rcPress.translated(ptGlobal - m_ptPress));
        if (const SizingEdges* pEdges = EdgesOf(m_nPressHit)) setGeometry(Sized(*pEdges, ptGlobal - m_ptPress));
    }

    void mouseReleaseEvent(QMouseEvent* pEvent) override
    {
        if (pEvent->button() != Qt::LeftButton) return;
        const LRESULT nHit = m_nPressHit;
        // Cleared before acting, so the next press starts afresh whatever the box does.
        m_nPressHit = HTNOWHERE;
        // The caption boxes act on release, and only where they were pressed.
        if (AskHitTest(pEvent->globalPosition().toPoint()) != nHit) return;
        // WM_CLOSE goes through the window's procedure, which decides. Its default, DefWindowProc,
        // destroys the window.
        if (nHit == HTCLOSE) SendMessage(m_pClient, WM_CLOSE, 0, 0);
        if (nHit == HTMINBUTTON) ToggleState(Qt::WindowMinimized);
        if (nHit == HTMAXBUTTON) ToggleState(Qt::WindowMaximized);
    }

private:
    // The strip just inside the top border, between the side borders.
    QRect CaptionRect() const { return QRect(m_nBorder, m_nBorder, width() - 2 * m_nBorder, m_nCaption); }

    // The close box at the caption's right end, then maximise, then minimise.
    QRect BoxRect(LRESULT nBox) const
    {
        // Shown boxes take slots from the right, and a hidden box leaves no gap. Example: caption
        // 18, no maximise box, caption right edge 195. Close gets x 178..195 and minimise the next
        // slot, x 160..177. A hidden box gets an empty rectangle, which contains no point.
        int nSlot = 0;
        const std::pair<LRESULT, bool> vBoxes[] = {
            {HTCLOSE, m_bCloseBox}, {HTMAXBUTTON, m_bMaxBox}, {HTMINBUTTON, m_bMinBox}};
        for (auto [nHit, bShown] : vBoxes) {
            if (!bShown) continue;
            if (nHit == nBox) {
                QRect rc = CaptionRect();
                return QRect(rc.right() + 1 - (nSlot + 1) * m_nCaption, rc.top(), m_nCaption, m_nCaption);
            }
            ++nSlot;
        }
        return QRect();
    }

    // A caption point inside a box hits that box; anywhere else it is the caption, which drags.
    LRESULT CaptionHit(const QPoint& pt) const
    {
        for (LRESULT nBox : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
            if (BoxRect(nBox).contains(pt)) return nBox;
        return HTCAPTION;
    }

    // Minimised, a child keeps only its caption bar at the parent's bottom
    // left; maximised, it fills the parent. The same box again restores it.
    void ToggleState(Qt::WindowState state)
    {
        // Saved only when leaving the normal state, so going from minimised straight to maximised
        // keeps the original normal rectangle.
        if (m_state == Qt::WindowNoState) m_rcRestore = geometry();
        // The box of the current state returns the frame to normal; the other box switches state
        // directly.
        m_state = m_state == state ? Qt::WindowNoState : state;
        QWidget* pParent = parentWidget();
        // Without a parent there is nothing to fill, so the saved rectangle is used.
        if (m_state == Qt::WindowNoState || !pParent) {
            setGeometry(m_rcRestore);
        } else if (m_state == Qt::WindowMaximized) {
            setGeometry(pParent->rect());
        } else {
            // Example: border 4, caption 18 gives height 26 and width min(current, 160), placed at
            // the parent's bottom left.
            const int nHeight = 2 * m_nBorder + m_nCaption;
            setGeometry(0, pParent->height() - nHeight, std::min(width(), kMinimizedWidth), nHeight);
        }
    }

    // The global point is packed into lParam and goes through the client's procedure, which can
    // refuse a hit. Left to the default, it reaches DefaultHitTest below.
    LRESULT AskHitTest(const QPoint& ptGlobal) const
    {
        return SendMessage(m_pClient, WM_NCHITTEST, 0, MAKELPARAM(ptGlobal.x(), ptGlobal.y()));
    }

    // The pressed geometry with the dragged edges moved, never smaller than
    // the frame itself.
    QRect Sized(const SizingEdges& e, const QPoint& d) const
    {
        // The smallest size each way is twice the border plus the caption. Example: left 100,
        // right 299, border 4, caption 18 gives nMin 26. Dragging the left edge far right stops it
        // at 274, leaving a width of 26.
        const int nMin = 2 * m_nBorder + m_nCaption;
        QRect rc = m_rcPress;
        if (e.bLeft) rc.setLeft(std::min(rc.left() + d.x(), rc.right() + 1 - nMin));
        if (e.bRight) rc.setRight(std::max(rc.right() + d.x(), rc.left() + nMin - 1));
        if (e.bTop) rc.setTop(std::min(rc.top() + d.y(), rc.bottom() + 1 - nMin));
        if (e.bBottom) rc.setBottom(std::max(rc.bottom() + d.y(), rc.top() + nMin - 1));
        return rc;
    }

    // The window whose procedure answers hit tests and receives WM_CLOSE.
    WindowWidget* m_pClient;
    const int m_nBorder;
    const int m_nCaption;
    const bool m_bCloseBox;
    const bool m_bMinBox;
    const bool m_bMaxBox;
    // The frame's own minimised or maximised state, changed only by ToggleState.
    Qt::WindowState m_state = Qt::WindowNoState;
    QRect m_rcRestore;
    // HTNOWHERE between presses, so held-button moves with no caption or sizing press change
    // nothing.
    LRESULT m_nPressHit = HTNOWHERE;
    QPoint m_ptPress;
    QRect m_rcPress;
};

}  // namespace

// With none of the three border styles, the holder itself is returned as the outer widget and no
// frame exists. A null title becomes empty.
QWidget* MakeNonClientFrame(QWidget* pHolder, WindowWidget* pClient, UINT nStyle, const char* pTitle)
{
    if (!(nStyle & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME))) return pHolder;
    auto* pFrame = new NonClientFrame(pHolder, pClient, nStyle);
    pFrame->setWindowTitle(QString::fromUtf8(pTitle ? pTitle : ""));
    return pFrame;
}

// A framed window uses the frame's test in frame coordinates; a frameless one is client inside its
// own rectangle and nowhere outside it.
LRESULT DefaultHitTest(QWidget* pOuter, HWND hWnd, const QPoint& ptScreen)
{
    if (auto* pFrame = dynamic_cast<NonClientFrame*>(pOuter)) return pFrame->HitTest(pFrame->mapFromGlobal(ptScreen));
    return hWnd->rect().contains(hWnd->mapFromGlobal(ptScreen)) ? HTCLIENT : HTNOWHERE;
}
