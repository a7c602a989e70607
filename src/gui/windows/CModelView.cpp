/*
 * Shows one network document in an MDI child and edits it: it paints the document off-screen,
 * keeps the scroll bars in step with the document's bound, and turns mouse and key input into
 * edits through the state held in m_nState (idle, armed to place a block or link, dragging,
 * drawing a link, placing a paste). Edits that may overlap a running simulation are wrapped in
 * RunPause. A finished gesture goes through FinishEdit or MarkEdited, while MarkEditing marks one
 * still in progress. Views of nested subsystem documents are created on demand through
 * OpenSubsystemView and registered in the block-window table; a root view deletes its own
 * document, stopping the run first. While g_bRun is set, only stopping, opening block windows and
 * saving a subsystem go through.
 */
#include "windows/CModelView.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "script/RunFlag.h"
#include "model/BlockLayout.h"
#include "model/CBlockUnit.h"
#include "model/CLinkUnit.h"
#include "model/CModelDoc.h"
#include "model/CVariable.h"
#include "model/CheckReport.h"
#include "model/CoreHooks.h"
#include "engine/RunPause.h"
#include "platform/Bitmap.h"
#include "platform/Graphics.h"
#include "platform/Pen.h"
#include "platform/WindowSystem.h"
#include "windows/BlockWindowTable.h"
#include "windows/BlockWindows.h"
#include "windows/CParameterDlg.h"
#include "windows/CommandTable.h"
#include "windows/FileErrorBox.h"
#include "windows/FrameServices.h"
#include "windows/Rendering.h"
#include "windows/ResourceIds.h"

// A single clipboard for every view, so a block cut or copied in one document can be pasted into
// another.
BlockClipboard g_clipboard;

namespace {

// Shared by every view: the rubber band and the pointer at the last move.
struct {
    int left, top, right, bottom;
} rSelection;
// The pointer in document coordinates at the previous mouse move; move drags apply the difference
// since then.
int px = 0;
int py = 0;

// Pixels scrolled per wheel notch; only the sign of the wheel delta counts.
constexpr int kWheelStep = 15;
constexpr const char kFileFilter[] = "Network File(*.crv)\0*.crv\0";
// Size of the path buffers handed to the file dialogs, terminator included.
constexpr unsigned kMaxPath = 260;

// Positions of the submenus of the canvas menu; ShowContextMenu passes them to GetSubMenu, which
// picks a submenu by position.
enum ContextPopup { POPUP_BOARD = 0, POPUP_BLOCK = 1, POPUP_SYS_BLOCK = 2, POPUP_LINK = 3, POPUP_NODE = 4 };

HCURSOR Cursor(int nId) { return LoadCursor(nullptr, nId); }

// The document whose worker runs this one: the root of the owner chain.
CModelDoc* RootOf(CModelDoc* pDoc)
{
    while (pDoc->m_pParentBlock && pDoc->m_pParentBlock->m_pParentDoc) pDoc = pDoc->m_pParentBlock->m_pParentDoc;
    // The walk also stops at a parent block whose m_pParentDoc is unset; OpenBlockWindow is where
    // a block gets it.
    return pDoc;
}

Rect BoundsOf(const std::vector<Point>& vPoints)
{
    // Starting values that the first point overrides on all four sides. Points (10,20) and (40,20)
    // give {10, 20, 30, 0}; an empty list gives an empty Rect.
    int nLeft = INT32_MAX, nTop = INT32_MAX, nRight = INT32_MIN, nBottom = INT32_MIN;
    for (const Point& pt : vPoints) {
        nLeft = std::min(nLeft, pt.x);
        nTop = std::min(nTop, pt.y);
        nRight = std::max(nRight, pt.x);
        nBottom = std::max(nBottom, pt.y);
    }
    return vPoints.empty() ? Rect{} : Rect{nLeft, nTop, nRight - nLeft, nBottom - nTop};
}

}  // namespace

CModelView::CModelView(FrameServices* pFrame, CModelDoc* pDoc) : m_pFrame(pFrame), m_pDocument(pDoc)
{
    FATAL_IF(pDoc == NULL);
    // The cursor OnMouseMove sets until a gesture or hover changes it.
    m_hCursor = Cursor(IDC_ARROW);
}

HWND CModelView::Create(const std::string& sTitle, HWND hMDIClient)
{
    BOOL bMaximized = FALSE;
    // WM_MDIGETACTIVE writes through lParam whether the active child is maximized, so a new view
    // opens maximized when the current one is.
    SendMessage(hMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&bMaximized));
    UINT nStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW;
    if (bMaximized) nStyle |= WS_MAXIMIZE;
    // Opens where the document last recorded its placement, which StorePlacement keeps current on
    // each move and size.
    const Rect& rc = m_pDocument->m_rcView;
    return CreateMDIWindow("WINDOW", sTitle.c_str(), nStyle, rc.x, rc.y, rc.width, rc.height, hMDIClient,
                           GetModuleHandle(nullptr), 0);
}

LRESULT CModelView::MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    HWND hWnd = m_hWnd;  // OnDestroy deletes this object
    switch (nMessage) {
    case WM_CREATE: OnCreate(wParam, lParam); break;
    case WM_CLOSE:
        // Returning without reaching DefMDIChildProc cancels the close when the user declines; a
        // subsystem view has no frame and always closes.
        if (m_pFrame && !m_pFrame->AskToSaveChanges()) return 0;
        break;
    case WM_DESTROY: OnDestroy(wParam, lParam); break;
    case WM_MOVE: OnMove(wParam, lParam); break;
    case WM_SIZE: OnSize(wParam, lParam); break;
    case WM_PAINT: OnPaint(wParam, lParam); break;
    case WM_ERASEBKGND: return 0;  // the paint covers the whole client area
    case WM_KEYDOWN: OnKeyDown(wParam, lParam); break;
    case WM_NOTIFY: return OnNotify(lParam);
    case WM_COMMAND: OnCommand(wParam, lParam); break;
    case WM_HSCROLL: OnHScroll(wParam, lParam); break;
    case WM_VSCROLL: OnVScroll(wParam, lParam); break;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); break;
    case WM_LBUTTONDOWN: OnLButtonDown(wParam, lParam); break;
    case WM_LBUTTONUP: OnLButtonUp(wParam, lParam); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(wParam, lParam); break;
    case WM_RBUTTONDOWN: OnRButtonDown(wParam, lParam); break;
    case WM_MOUSEWHEEL: OnMouseWheel(wParam, lParam); break;
    default: break;
    }
    // Handled or not, each message also reaches DefMDIChildProc, through the saved handle because
    // this object may already be gone.
    return DefMDIChildProc(hWnd, nMessage, wParam, lParam);
}

// ---- window ----------------------------------------------------------------

void CModelView::OnCreate(WPARAM, LPARAM)
{
    m_hMenu = LoadMenu(GetModuleHandle(nullptr), IDR_CANVAS_MENU);
    m_hIcon = LoadIcon(GetModuleHandle(nullptr), IDI_CANVAS_ICON);
    SendMessage(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    m_nState = VS_IDLE;
}

void CModelView::OnDestroy(WPARAM, LPARAM)
{
    if (m_pDocument) {
        // A subsystem view: the table must stop handing out this view, and the selection is
        // dropped so the document holds no current block or link.
        if (CBlockUnit* pParent = m_pDocument->m_pParentBlock) {
            BlockWindowsOpen().SetView(pParent, nullptr);
            if (m_pDocument->m_pBlockCurr) {
                m_pDocument->m_pBlockCurr->m_bSelected = 0;
                m_pDocument->m_pBlockCurr = nullptr;
            }
            m_pDocument->m_pLinkCurr = nullptr;
        } else {
            // A root view: the run stops and its worker finishes before the document it runs is
            // deleted.
            g_bRun = false;
            WaitForSimulation();
            if (m_pFrame) m_pFrame->RootViewClosed();
            // Closing the subsystem views of the document re-arranges the MDI
            // children, which may resize this view meanwhile.
            CModelDoc* pDoc = m_pDocument;
            // Cleared before the delete, so the handlers that run meanwhile see no document and
            // return early.
            m_pDocument = nullptr;
            delete pDoc;
        }
    }
    DestroyMenu(m_hMenu);
    DestroyIcon(m_hIcon);
    // No member may be used after this.
    delete this;
}

void CModelView::ShowDocument(CModelDoc* pDoc)
{
    // An open editor belongs to a block of the old document.
    CloseInPlaceEditor();
    m_pDocument = pDoc;
    m_nState = VS_IDLE;
    // A follower built for the old document must not outlive it.
    m_follower.reset();
    m_hCursor = Cursor(IDC_ARROW);
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    // Positions are set as well, since the new document brings its own scroll offsets.
    SetScrollRanges(rc.right, rc.bottom, true);
    // Drawing fits blocks to their names and ports, as it did before.
    RepaintAtOnce();
}

bool CModelView::IsDragging() const
{
    // The states entered by pressing and moving the mouse; armed states, link drawing and paste
    // placement do not count.
    switch (m_nState) {
    case VS_MOVE_BLOCKS:
    case VS_MOVE_LINKS:
    case VS_MOVE_LINK_POINT:
    case VS_SIZE_BLOCK:
    case VS_SIZE_NEW_BLOCK:
    case VS_BOX_SELECT: return true;
    default: return false;
    }
}

void CModelView::OnPaint(WPARAM, LPARAM)
{
    if (!m_pDocument) return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    PAINTSTRUCT ps;
    HDC hDC = BeginPaint(m_hWnd, &ps);
    if (rc.right > 0 && rc.bottom > 0) {
        // Drawn into a bitmap first and then copied whole, so the white clear never flickers on
        // screen.
        Bitmap bitmap(rc.right, rc.bottom);
        {
            Graphics graphics(&bitmap);
            graphics.SetSmoothingMode(SmoothingModeAntiAlias);
            graphics.Clear(0xFFFFFFFF);
            // Document coordinates minus the scroll offsets give client coordinates.
            graphics.TranslateTransform(static_cast<float>(-m_pDocument->m_nScrollX),
                                        static_cast<float>(-m_pDocument->m_nScrollY));
            DrawDocument(*m_pDocument, graphics);
        }
        if (hDC && hDC->pPainter) {
            Graphics screen(hDC->pPainter);
            screen.DrawImage(&bitmap, 0, 0);
        }
    }
    EndPaint(m_hWnd, &ps);
    // Only the ranges are updated, since drawing may change the document's bound while the
    // positions stay where the user scrolled.
    SetScrollRanges(rc.right, rc.bottom, false);
}

void CModelView::SetScrollRanges(int nWidth, int nHeight, bool bWithPositions)
{
    if (!m_pDocument) return;
    Size bound = m_pDocument->GetBound();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | (bWithPositions ? SIF_POS : 0u);
    si.nMin = 0;
    // A client area 800 wide and a bound of 1200 give a range of 0 to 2000 with an 800 page, so
    // the position can reach nMax - nPage + 1 = 1201.
    si.nMax = nWidth + bound.cx;
    // A negative size is clamped to 0 before the unsigned cast.
    si.nPage = static_cast<UINT>(std::max(nWidth, 0));
    si.nPos = m_pDocument->m_nScrollX;
    SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    si.nMax = nHeight + bound.cy;
    si.nPage = static_cast<UINT>(std::max(nHeight, 0));
    si.nPos = m_pDocument->m_nScrollY;
    SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CModelView::StorePlacement()
{
    if (!m_pDocument) return;
    RECT rcWnd, rcParent;
    if (!GetWindowRect(m_hWnd, &rcWnd) || !GetWindowRect(GetParent(m_hWnd), &rcParent)) return;
    // Stored relative to the MDI client, the coordinates CreateMDIWindow takes in Create.
    m_pDocument->m_rcView = Rect{rcWnd.left - rcParent.left, rcWnd.top - rcParent.top, rcWnd.right - rcWnd.left,
                                 rcWnd.bottom - rcWnd.top};
}

void CModelView::OnMove(WPARAM, LPARAM) { StorePlacement(); }

void CModelView::OnSize(WPARAM, LPARAM lParam)
{
    StorePlacement();
    // The low and high words of lParam are the new client width and height.
    SetScrollRanges(LOWORD(lParam), HIWORD(lParam), true);
}

// The MDI client is this window's parent, and the frame is the MDI client's parent.
HWND CModelView::MainFrameWindow() const { return GetParent(GetParent(m_hWnd)); }

// The clipboard, selection, arrow and delete keys edit this view, Escape
// leaves what is going on; saving, undoing and the run are the frame's.
void CModelView::OnKeyDown(WPARAM wParam, LPARAM)
{
    const unsigned nHeld = HeldModifiers();
    if (wParam == VK_ESCAPE) {
        CancelGesture();
        return;
    }
    if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN) {
        // Shift moves ten grid steps instead of one.
        Nudge(wParam, (nHeld & KEY_SHIFT) ? 10 * kGridStep : kGridStep);
        return;
    }
    if (unsigned nOwn = CommandOfKey({ID_DELETE, ID_COPY, ID_PASTE, ID_CUT, ID_SELECT_ALL}, wParam, nHeld)) {
        // Sent to this window, so a key takes the same path through OnCommand as the menu item.
        SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(nOwn, 0), 0);
        return;
    }
    unsigned nFrame = CommandOfKey({ID_REDO, ID_UNDO}, wParam, nHeld);
    // Undo and redo are matched first, then any other frame shortcut.
    if (!nFrame) nFrame = FrameCommandOfKey(wParam);
    if (nFrame) SendMessage(MainFrameWindow(), WM_COMMAND, MAKEWPARAM(nFrame, 0), 0);
}

void CModelView::ScrollTo(int nBar, int nPos)
{
    int32_t& nOffset = nBar == SB_HORZ ? m_pDocument->m_nScrollX : m_pDocument->m_nScrollY;
    // Scrolling from 100 back to 60 gives a delta of 40, which moves the contents 40 pixels right
    // or down; UpdateWindow then paints the exposed strip at once.
    int nDelta = nOffset - nPos;
    nOffset = nPos;
    ScrollWindow(m_hWnd, nBar == SB_HORZ ? nDelta : 0, nBar == SB_VERT ? nDelta : 0, nullptr, nullptr);
    UpdateWindow(m_hWnd);
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = nPos;
    SetScrollInfo(m_hWnd, nBar, &si, TRUE);
}

// Scrolls as little as shows rc, of document coordinates; its top left
// corner where the window is smaller.
void CModelView::ScrollToShow(const Rect& rc)
{
    RECT rcClient;
    GetClientRect(m_hWnd, &rcClient);
    auto show = [this](int nBar, int nFrom, int nExtent, int nPage, int nOffset) {
        // With rc.x 500, width 100, page 400 and offset 0: max(0, 200) = 200, min(200, 500) = 200,
        // so the right edge lands at the window's edge. With width 600 the first step gives 700,
        // capped at 500, so the left edge shows.
        int nPos = std::max(nOffset, nFrom + nExtent - nPage);
        nPos = std::max(std::min(nPos, nFrom), 0);
        if (nPos != nOffset) ScrollTo(nBar, nPos);
    };
    show(SB_HORZ, rc.x, rc.width, rcClient.right, m_pDocument->m_nScrollX);
    show(SB_VERT, rc.y, rc.height, rcClient.bottom, m_pDocument->m_nScrollY);
}

// Only the thumb moves the view; arrows and page clicks do nothing.
void CModelView::OnHScroll(WPARAM wParam, LPARAM)
{
    unsigned nCode = LOWORD(wParam);
    // The position in the high word is 16 bits wide.
    if (m_pDocument && (nCode == SB_THUMBTRACK || nCode == SB_THUMBPOSITION)) ScrollTo(SB_HORZ, HIWORD(wParam));
}

void CModelView::OnVScroll(WPARAM wParam, LPARAM)
{
    unsigned nCode = LOWORD(wParam);
    if (m_pDocument && (nCode == SB_THUMBTRACK || nCode == SB_THUMBPOSITION)) ScrollTo(SB_VERT, HIWORD(wParam));
}

void CModelView::OnMouseWheel(WPARAM wParam, LPARAM)
{
    SCROLLINFO si;
    si.fMask = SIF_POS;
    GetScrollInfo(m_hWnd, SB_VERT, &si);
    si.nPos += GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -kWheelStep : kWheelStep;
    // SetScrollInfo clamps the position to the range and returns the clamped value.
    int nPos = SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
    // In full: a thumb message would cut the position to 16 bits.
    if (m_pDocument) ScrollTo(SB_VERT, nPos);
    Repaint();
}

void CModelView::Repaint() { InvalidateRect(m_hWnd, nullptr, TRUE); }

void CModelView::SelectOnly(CBlockUnit* pBlock, CLinkUnit* pLink)
{
    // Everything is deselected first; when both a block and a link are given, the link's bounds
    // decide what is scrolled into view.
    m_pDocument->CleanSelection();
    m_pDocument->m_pBlockCurr = pBlock;
    m_pDocument->m_pLinkCurr = pLink;
    Rect rcShown;
    if (pBlock) {
        pBlock->m_bSelected = 1;
        rcShown = pBlock->m_rcBlock;
    }
    if (pLink) {
        pLink->m_bSelected = 1;
        // The link's first point becomes current.
        pLink->m_nCurrPoint = 0;
        rcShown = BoundsOf(pLink->m_vPoint);
    }
    // Focus comes here so the arrow, delete and clipboard keys reach this view.
    SetFocus(m_hWnd);
    ScrollToShow(rcShown);
    Repaint();
}

void CModelView::RepaintAtOnce()
{
    InvalidateRect(m_hWnd, nullptr, TRUE);
    UpdateWindow(m_hWnd);
}

void CModelView::WaitForSimulation()
{
    CModelDoc* pRoot = RootOf(m_pDocument);
    WaitServing([pRoot] { pRoot->WaitForWorker(); });
}

// ---- mouse -----------------------------------------------------------------

Point CModelView::DocPoint(LPARAM lParam) const
{
    // A click at (10,10) with the view scrolled to (100,0) gives (110,10).
    return Point{GET_X_LPARAM(lParam) + m_pDocument->m_nScrollX, GET_Y_LPARAM(lParam) + m_pDocument->m_nScrollY};
}

// Link segments run horizontally or vertically; a tie is vertical.
Point CModelView::SegmentEnd(int x, int y) const
{
    Point last = m_pDocument->GetCurrLinkLastPoint();
    // From (0,0), a pointer at (30,10) gives (30,0) and one at (10,10) gives (0,10).
    if (std::abs(x - last.x) > std::abs(y - last.y)) return Point{x, last.y};
    return Point{last.x, y};
}

void CModelView::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    const Point pt = DocPoint(lParam);
    // Snapped coordinates find ports and size blocks; raw ones move selections and test hits.
    const int x = pt.x, y = pt.y, sx = SnapToGrid(x), sy = SnapToGrid(y);
    SetCursor(m_hCursor);
    switch (m_nState) {
    case VS_IDLE:
        // A move with the button held in idle becomes a drag of whatever the press selected.
        if (wParam & MK_LBUTTON)
            BeginDrag(x, y);
        else
            Hover(sx, sy, x, y);
        break;
    case VS_MOVE_BLOCKS:
    case VS_MOVE_LINKS:
        // Relative to the previous move, so the selection follows the pointer step by step.
        m_pDocument->MoveSelection(x - px, y - py);
        FollowLinks();
        Repaint();
        break;
    case VS_PLACE_PASTED: {
        // Its ports come along, drawn where the block is.
        CBlockUnit* pBlock = m_pDocument->m_pBlockCurr;
        // Moved so the block's top-left corner sits exactly at the pointer, then laid out again.
        pBlock->MoveBlock(x - pBlock->m_rcBlock.x, y - pBlock->m_rcBlock.y);
        LayOutBlock(*pBlock);
        Repaint();
        break;
    }
    case VS_MOVE_LINK_POINT:
        m_pDocument->MoveCurrLinkPoint(sx, sy);
        Repaint();
        break;
    case VS_SIZE_BLOCK:
    case VS_SIZE_NEW_BLOCK:
        m_pDocument->SizeCurrBlock(sx, sy);
        FollowLinks();
        Repaint();
        break;
    case VS_DRAW_LINK: PreviewSegment(x, y); break;
    case VS_BOX_SELECT: TrackRubberBand(x, y); break;
    default: break;  // armed: waiting for the press
    }
    // Kept in every state, so the first drag move after BeginDrag measures from the move that
    // began it.
    px = x;
    py = y;
}

void CModelView::BeginDrag(int x, int y)
{
    // While running, blocks and links stay put; a press on empty board still records the band's
    // corner but no band is drawn.
    const bool bRunning = g_bRun;
    if (m_pDocument->m_pBlockCurr) {
        if (bRunning) return;
        if (m_pDocument->OverCurrBlockSizeBox(x, y)) {
            m_nState = VS_SIZE_BLOCK;
            // The follower drags attached link ends along each time FollowLinks runs.
            m_follower = LinkFollower::ForResize(*m_pDocument);
        } else {
            m_nState = VS_MOVE_BLOCKS;
            m_follower = LinkFollower::ForMove(*m_pDocument);
            m_hCursor = Cursor(IDC_SIZEALL);
        }
    } else if (CLinkUnit* pLink = m_pDocument->m_pLinkCurr) {
        if (bRunning) return;
        // With a point of the link selected, only that point moves; otherwise the selection moves.
        m_nState = pLink->PointSelected() ? VS_MOVE_LINK_POINT : VS_MOVE_LINKS;
        m_hCursor = Cursor(IDC_SIZEALL);
    } else {
        rSelection.left = x;
        rSelection.top = y;
        if (!bRunning) m_nState = VS_BOX_SELECT;
    }
}

void CModelView::Hover(int sx, int sy, int x, int y)
{
    // The cross shows over a port, where a press starts a link.
    if (m_pDocument->GetIOPort(sx, sy))
        m_hCursor = Cursor(IDC_CROSS);
    else if (m_pDocument->m_pBlockCurr && m_pDocument->OverCurrBlockSizeBox(x, y))
        m_hCursor = Cursor(IDC_SIZENWSE);
    else
        m_hCursor = Cursor(IDC_ARROW);
}

void CModelView::PreviewSegment(int x, int y)
{
    Point from = m_pDocument->GetCurrLinkLastPoint();
    Point to = SegmentEnd(x, y);
    // The full repaint removes the previous preview line, then the new one goes straight onto the
    // window; it is not part of the document, so the next paint removes it too.
    RepaintAtOnce();
    HDC hDC = GetDC(m_hWnd);
    if (hDC && hDC->pPainter) {
        Graphics graphics(hDC->pPainter);
        graphics.TranslateTransform(static_cast<float>(-m_pDocument->m_nScrollX),
                                    static_cast<float>(-m_pDocument->m_nScrollY));
        Pen pen(0xFF000000, 2.0f);
        graphics.DrawLine(&pen, from.x, from.y, SnapToGrid(to.x), SnapToGrid(to.y));
    }
    ReleaseDC(m_hWnd, hDC);
}

void CModelView::TrackRubberBand(int x, int y)
{
    rSelection.right = x;
    rSelection.bottom = y;
    RepaintAtOnce();
    const int nScrollX = m_pDocument->m_nScrollX, nScrollY = m_pDocument->m_nScrollY;
    // Normalized so dragging up or left works, and shifted into client coordinates for
    // DrawFocusRect.
    RECT rcBand{std::min(rSelection.left, x) - nScrollX, std::min(rSelection.top, y) - nScrollY,
                std::max(rSelection.left, x) - nScrollX, std::max(rSelection.top, y) - nScrollY};
    HDC hDC = GetDC(m_hWnd);
    DrawFocusRect(hDC, &rcBand);
    ReleaseDC(m_hWnd, hDC);
    // The selection follows the band on every move, not only on release.
    m_pDocument->BoxSelection(
        Rect{rSelection.left, rSelection.top, rSelection.right - rSelection.left, rSelection.bottom - rSelection.top});
}

bool CModelView::RefuseLinkTo(int sx, int sy)
{
    CVariable* pPort = m_pDocument->GetIOPort(sx, sy);
    // Only an already linked port is refused; any other point passes.
    if (!pPort || !pPort->m_pLink) return false;
    MessageBox(m_hWnd, "Target is already linked", "Error", MB_ICONERROR);
    return true;
}

void CModelView::StartLink(int sx, int sy)
{
    {
        RunPause pause;
        m_pDocument->AddLink(sx, sy);
    }
    // Escape trims back to this many points, so a new link is removed whole.
    m_nLinkPointsKept = 0;
    MarkEditing(m_pDocument);
    m_hCursor = Cursor(IDC_CROSS);
    m_nState = VS_DRAW_LINK;
}

void CModelView::DrawLinkPoint(int x, int y)
{
    Point end = SegmentEnd(x, y);
    const int tx = SnapToGrid(end.x), ty = SnapToGrid(end.y);
    if (RefuseLinkTo(tx, ty)) return;
    // A point that lands on a port or another link ends the drawing; otherwise the link stays open
    // for the next click.
    const bool bEnds = m_pDocument->GetIOPort(tx, ty) || m_pDocument->GetLink(tx, ty, nullptr);
    RunPause pause;
    m_pDocument->AddCurrLinkPoint(tx, ty);
    if (bEnds) m_nState = VS_IDLE;
    m_pDocument->Update();
    m_pDocument->Check();
    // A finished link is recorded as an edit; an open one is still in progress.
    if (bEnds)
        MarkEdited(m_pDocument);
    else
        MarkEditing(m_pDocument);
}

// A click on a block raises it in the list a run walks.
int CModelView::SelectAt(int x, int y, int bToggle)
{
    int bHit = 0;
    {
        RunPause pause;
        bHit = m_pDocument->Selected(x, y, bToggle);
    }
    NoteChangeWithoutEdit();
    return bHit;
}

void CModelView::OnLButtonDown(WPARAM wParam, LPARAM lParam)
{
    const Point pt = DocPoint(lParam);
    const int sx = SnapToGrid(pt.x), sy = SnapToGrid(pt.y);
    switch (m_nState) {
    case VS_IDLE:
        CommitInPlaceEditor();
        // With Ctrl held, the click toggles the item in the selection instead of replacing it.
        SelectAt(pt.x, pt.y, (wParam & MK_CONTROL) ? 1 : 0);
        // A press on an unlinked port selects and starts a link in one step.
        if (m_pDocument->GetIOPort(sx, sy) && !RefuseLinkTo(sx, sy)) StartLink(sx, sy);
        break;
    case VS_NEW_FUNCTION:
    case VS_NEW_SUBSYSTEM:
    case VS_NEW_COMMENT:
    case VS_NEW_INPUT:
    case VS_NEW_OUTPUT: {
        // Armed before a run began, the press may come during it.
        RunPause pause;
        // The difference relies on the VS_NEW_ states being declared in a row in the order of
        // AddBlock's kinds.
        m_pDocument->AddBlock(static_cast<unsigned>(m_nState - VS_NEW_FUNCTION), sx, sy);
        MarkEditing(m_pDocument);
        // With the button still held, moves size the new block until the release.
        m_nState = VS_SIZE_NEW_BLOCK;
        break;
    }
    case VS_NEW_LINK:
        if (!RefuseLinkTo(sx, sy)) StartLink(sx, sy);
        break;
    case VS_DRAW_LINK: DrawLinkPoint(pt.x, pt.y); break;
    default: break;
    }
    Repaint();
}

// One step to undo per key press; the selection stays where it can be seen.
void CModelView::Nudge(WPARAM nKey, int nStep)
{
    const std::optional<Point> corner = m_pDocument->SelectionCorner();
    // Ignored during a gesture, during a run, or with nothing selected.
    if (m_nState != VS_IDLE || g_bRun || !corner) return;
    int dx = nKey == VK_LEFT ? -nStep : nKey == VK_RIGHT ? nStep : 0;
    int dy = nKey == VK_UP ? -nStep : nKey == VK_DOWN ? nStep : 0;
    // Clamped so the selection's top-left corner never passes 0: a corner at x 5 with a step of
    // -10 gives dx -5, and at 0 both deltas are 0 and nothing happens.
    dx = std::max(dx, -corner->x);
    dy = std::max(dy, -corner->y);
    if (dx == 0 && dy == 0) return;
    m_follower = LinkFollower::ForMove(*m_pDocument);
    m_pDocument->MoveSelection(dx, dy);
    FollowLinks();
    FinishEdit();
    Repaint();
}

// A block armed or a pasted one being placed, a link being drawn: as if
// never begun. A link being extended keeps the points it had.
void CModelView::CancelGesture()
{
    switch (m_nState) {
    case VS_DRAW_LINK: {
        {
            RunPause pause;
            // Back to the count taken when drawing began: 0 for a new link, and the link's earlier
            // point count when it was being extended.
            m_pDocument->TrimCurrLink(m_nLinkPointsKept);
            m_pDocument->Update();
            m_pDocument->Check();
        }
        EndGesture();
        break;
    }
    case VS_PLACE_PASTED: {
        // The clipboard still holds it for the next paste.
        CBlockUnit* pPasted = m_pDocument->m_pBlockCurr;
        // The view frees the block once the document has dropped it, as Cut does.
        m_pDocument->DelCurrBlock();
        delete pPasted;
        EndGesture();
        break;
    }
    case VS_NEW_FUNCTION:
    case VS_NEW_SUBSYSTEM:
    case VS_NEW_COMMENT:
    case VS_NEW_INPUT:
    case VS_NEW_OUTPUT:
    case VS_NEW_LINK: break;
    // Idle and drag states ignore Escape.
    default: return;
    }
    m_nState = VS_IDLE;
    m_hCursor = Cursor(IDC_ARROW);
    Repaint();
}

void CModelView::FollowLinks()
{
    if (m_follower) m_follower->Follow();
}

void CModelView::FinishEdit()
{
    m_nState = VS_IDLE;
    // The follower is done once the edit is settled.
    m_follower.reset();
    m_hCursor = Cursor(IDC_ARROW);
    // A drag begun before a run may end during it; links are rewired here.
    RunPause pause;
    m_pDocument->Update();
    m_pDocument->Check();
    MarkEdited(m_pDocument);
}

void CModelView::OnLButtonUp(WPARAM, LPARAM lParam)
{
    const Point pt = DocPoint(lParam);
    switch (m_nState) {
    case VS_MOVE_BLOCKS:
    case VS_MOVE_LINKS:
    case VS_PLACE_PASTED:
    case VS_MOVE_LINK_POINT:
        // The drop is settled, then attached links follow the final positions.
        m_pDocument->RoundSelection();
        FollowLinks();
        FinishEdit();
        break;
    case VS_SIZE_BLOCK:
    case VS_SIZE_NEW_BLOCK:
        // The final size comes from the release point, snapped.
        m_pDocument->SizeCurrBlock(SnapToGrid(pt.x), SnapToGrid(pt.y));
        FollowLinks();
        FinishEdit();
        break;
    case VS_BOX_SELECT:
        // The selection stays as the band's last move left it.
        m_nState = VS_IDLE;
        m_hCursor = Cursor(IDC_ARROW);
        break;
    default: break;
    }
    Repaint();
}

void CModelView::OnRButtonDown(WPARAM, LPARAM lParam)
{
    switch (m_nState) {
    case VS_IDLE: {
        const Point pt = DocPoint(lParam);
        ShowContextMenu(pt.x, pt.y);
        break;
    }
    case VS_DRAW_LINK:
        {
            // A right click ends the link as drawn so far; like an armed state, the view then goes
            // back to idle.
            RunPause pause;
            m_pDocument->CheckCurrLink();
        }
        EndGesture();
        [[fallthrough]];
    case VS_NEW_FUNCTION:
    case VS_NEW_SUBSYSTEM:
    case VS_NEW_COMMENT:
    case VS_NEW_INPUT:
    case VS_NEW_OUTPUT:
    case VS_NEW_LINK:
        m_nState = VS_IDLE;
        m_hCursor = Cursor(IDC_ARROW);
        break;
    default: break;
    }
    Repaint();
}

void CModelView::ShowContextMenu(int x, int y)
{
    POINT ptScreen;
    GetCursorPos(&ptScreen);
    // A right click selects what is under it first, so the menu acts on that item.
    const bool bHit = SelectAt(x, y, 0);
    int nPopup = -1;
    if (bHit && m_pDocument->m_pBlockCurr)
        nPopup = m_pDocument->m_pBlockCurr->m_nType == BLOCK_SUBSYSTEM ? POPUP_SYS_BLOCK : POPUP_BLOCK;
    else if (bHit && m_pDocument->m_pLinkCurr)
        nPopup = g_bRun ? -1 : m_pDocument->m_pLinkCurr->PointSelected() ? POPUP_NODE : POPUP_LINK;
    else if (!bHit)
        nPopup = g_bRun ? -1 : POPUP_BOARD;
    // Repainted at once so the new selection shows before the menu, which blocks until closed.
    RepaintAtOnce();
    if (nPopup < 0) return;
    TrackPopupMenu(GetSubMenu(m_hMenu, nPopup), TPM_LEFTALIGN | TPM_TOPALIGN, ptScreen.x, ptScreen.y, 0, m_hWnd,
                   nullptr);
}

void CModelView::OnLButtonDblClk(WPARAM, LPARAM lParam)
{
    CBlockUnit* pBlock = m_pDocument->m_pBlockCurr;
    if (m_nState != VS_IDLE || !pBlock) return;
    // During a run a double-click opens the block's scope instead of editing.
    if (g_bRun) {
        OpenBlockWindow(true);
        return;
    }
    const Point pt = DocPoint(lParam);
    constexpr UINT kOneLine = ES_AUTOHSCROLL;
    // Port blocks and subsystem titles get a one-line name editor, comment blocks a multi-line
    // one; any other double-click opens the block's editor window.
    if (pBlock->IsPortBlock())
        OpenInPlaceEditor(pBlock->m_rcBlock.height, kOneLine);
    else if (pBlock->m_nType == BLOCK_TEXT)
        OpenInPlaceEditor(pBlock->m_rcBlock.height,
                          ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL);
    else if (pBlock->m_nType == BLOCK_SUBSYSTEM && m_pDocument->OverCurrBlockTitle(pt.x, pt.y))
        OpenInPlaceEditor(CBlockUnit::kTitleHeight, kOneLine);
    else
        OpenBlockWindow(false);
}

void CModelView::OpenInPlaceEditor(int nHeight, UINT nStyle)
{
    const CBlockUnit* pBlock = m_pDocument->m_pBlockCurr;
    CloseInPlaceEditor();
    // Placed over the block in client coordinates, as wide as the block and holding its current
    // name.
    m_hEdit = CreateWindowEx(0, "EDIT", pBlock->m_sName.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | nStyle,
                             pBlock->m_rcBlock.x - m_pDocument->m_nScrollX,
                             pBlock->m_rcBlock.y - m_pDocument->m_nScrollY, pBlock->m_rcBlock.width, nHeight, m_hWnd,
                             nullptr, GetModuleHandle(nullptr), nullptr);
    // Key presses in the editor then arrive in OnNotify as message filters.
    Edit_SetEventMask(m_hEdit, ENM_KEYEVENTS);
    SetFocus(m_hEdit);
}

// Return ends the name, and Ctrl+Return a comment's text, whose lines Return
// breaks; Escape leaves the name as it was. Non-zero swallows the key.
LRESULT CModelView::OnNotify(LPARAM lParam)
{
    const MSGFILTER* pFilter = reinterpret_cast<const MSGFILTER*>(lParam);
    // Anything other than a key press in the editor passes through untouched.
    if (!m_hEdit || pFilter->nmhdr.hwndFrom != m_hEdit || pFilter->msg != WM_KEYDOWN) return 0;
    const CBlockUnit* pBlock = m_pDocument->m_pBlockCurr;
    const bool bLines = pBlock && pBlock->m_nType == BLOCK_TEXT;
    if (pFilter->wParam == VK_RETURN && (!bLines || (HeldModifiers() & KEY_CTRL)))
        CommitInPlaceEditor();
    else if (pFilter->wParam == VK_ESCAPE)
        CloseInPlaceEditor();
    else
        return 0;
    SetFocus(m_hWnd);
    Repaint();
    return 1;
}

void CModelView::CommitInPlaceEditor()
{
    if (!m_hEdit) return;
    std::string sText = GetWindowTextString(m_hEdit);
    if (CBlockUnit* pBlock = m_pDocument->m_pBlockCurr) {
        // Compared before renaming: RenameBlock runs either way, but only a changed name counts as
        // an edit.
        const bool bRenamed = pBlock->m_sName != sText;
        // A run reports errors under the block's and the ports' names.
        RunPause pause;
        m_pDocument->RenameBlock(pBlock, sText);
        if (bRenamed) MarkEdited(m_pDocument);
    }
    CloseInPlaceEditor();
}

void CModelView::CloseInPlaceEditor()
{
    // Also called when no editor is open.
    if (m_hEdit) DestroyWindow(m_hEdit);
    m_hEdit = nullptr;
}

// ---- commands --------------------------------------------------------------

void CModelView::OnCommand(WPARAM wParam, LPARAM)
{
    const unsigned nId = LOWORD(wParam);
    switch (nId) {
    case ID_STOP: m_pDocument->Stop(); return;
    case ID_OPEN_EDITOR: OpenBlockWindow(false); return;
    case ID_OPEN_SCOPE: OpenBlockWindow(true); return;
    case ID_SAVE_SUBSYSTEM: SaveSubsystem(); return;
    default: break;
    }
    if (g_bRun) return;  // the rest edits or compiles
    // A stopped run's worker may still be finishing its last cycle.
    WaitForSimulation();
    switch (nId) {
    case ID_NEW_FUNCTION: Arm(VS_NEW_FUNCTION); break;
    case ID_NEW_SUBSYSTEM: Arm(VS_NEW_SUBSYSTEM); break;
    case ID_NEW_INPUT: Arm(VS_NEW_INPUT); break;
    case ID_NEW_OUTPUT: Arm(VS_NEW_OUTPUT); break;
    case ID_NEW_COMMENT: Arm(VS_NEW_COMMENT); break;
    case ID_NEW_LINK: Arm(VS_NEW_LINK); break;
    case ID_EXTEND_LINK:
        if (!m_pDocument->m_pLinkCurr) break;
        // The points the link already has survive an Escape.
        m_nLinkPointsKept = m_pDocument->m_pLinkCurr->m_vPoint.size();
        Arm(VS_DRAW_LINK);
        break;
    case ID_COMPILE: Compile(); break;
    case ID_LOAD_SUBSYSTEM: LoadSubsystem(); break;
    case ID_START: CompileAndStart(); break;
    case ID_DELETE_LINK_POINT:
        if (!m_pDocument->m_pLinkCurr) break;
        m_pDocument->DelCurrLinkPoint();
        m_pDocument->Update();
        m_pDocument->Check();
        MarkEdited(m_pDocument);
        Repaint();
        break;
    case ID_CUT: Cut(); break;
    case ID_COPY: Copy(); break;
    case ID_PASTE: Paste(); break;
    case ID_DELETE: DeleteSelection(); break;
    case ID_SELECT_ALL:
        if (m_nState != VS_IDLE) break;
        CommitInPlaceEditor();
        m_pDocument->SelectAll();
        Repaint();
        break;
    default: break;
    }
}

void CModelView::Arm(int nState)
{
    m_hCursor = Cursor(IDC_CROSS);
    m_nState = nState;
}

void CModelView::Compile()
{
    // Only a view with a frame clears the message list; subsystem views leave it.
    if (m_pFrame) g_hooks.ClearMessages();
    m_pDocument->Prepare();
    NoteChangeWithoutEdit();
    RepaintWithNestedViews();
}

// A compile and a check mark errors in nested documents too.
void CModelView::RepaintWithNestedViews()
{
    Repaint();
    RepaintNestedViews(m_pDocument);
}

// The open views of the documents nested in this one, at every depth.
void CModelView::RepaintNestedViews(const CModelDoc* pDoc)
{
    for (const CBlockUnit* pBlock : pDoc->m_lBlockLst) {
        if (CModelView* pView = BlockWindowsOpen().View(pBlock)) pView->Repaint();
        if (pBlock->m_pSubDoc) RepaintNestedViews(pBlock->m_pSubDoc);
    }
}

std::string CModelView::PrepareToRun()
{
    WaitForSimulation();
    if (m_pFrame) g_hooks.ClearMessages();
    // Compiles and reports which step, if any, failed.
    const CModelDoc::Failed failed = m_pDocument->Prepare();
    NoteChangeWithoutEdit();
    RepaintWithNestedViews();
    return WhyNotStarted(failed);
}

void CModelView::CompileAndStart()
{
    const std::string sWhy = PrepareToRun();
    if (!sWhy.empty()) {
        if (FrameServices* pFrame = GetFrameServices()) pFrame->ShowNotStarted(sWhy);
        return;
    }
    m_pDocument->Start();
    Repaint();
}

// Empty when the run may start; otherwise the reason, with a message row for
// each fault the compile did not report already.
std::string CModelView::WhyNotStarted(CModelDoc::Failed failed) const
{
    std::vector<CheckFailure> vWhy;
    if (failed != CModelDoc::Failed::kNone)
        vWhy = SilentCheckFailures(*m_pDocument, {});
    else if (!m_pDocument->ScheduleCanRun())
        vWhy.push_back({"", CParameterDlg::kZeroFixedTime});
    for (const CheckFailure& failure : vWhy) SayWhy(failure);
    // A compile failure names the compile, even when faults were found as well.
    if (failed == CModelDoc::Failed::kCompile) return "the compile failed (see the messages)";
    if (vWhy.empty()) return failed == CModelDoc::Failed::kNone ? "" : "the check failed (see the messages)";
    const CheckFailure& first = vWhy.front();
    // With sWhere "A" and sText "B" this gives "A: B"; an empty place gives the text alone.
    return first.sWhere.empty() ? first.sText : first.sWhere + ": " + first.sText;
}

// A row of the frame's message list leads to the block or link at fault.
void CModelView::SayWhy(const CheckFailure& failure)
{
    FrameServices* pFrame = GetFrameServices();
    if (!pFrame) {
        // Without the frame's services the row has no place and cannot lead anywhere.
        g_hooks.AddMessage(failure.sWhere.c_str(), 0, 0, failure.sText.c_str());
        return;
    }
    MessagePlace place;
    // Link faults carry the link's index with the block name; other faults with a name point at
    // the block.
    if (failure.nLink >= 0) place = {MessagePlace::Kind::kLink, failure.sWhere, failure.nLink};
    else if (!failure.sWhere.empty()) place = {MessagePlace::Kind::kBlock, failure.sWhere};
    pFrame->AddMessage(failure.sWhere.c_str(), 0, 0, failure.sText.c_str(), place);
}

void CModelView::DeleteSelection()
{
    // Each selected block is asked about before anything goes; one refusal cancels the whole
    // delete.
    for (CBlockUnit* pBlock : m_pDocument->m_lBlockLst)
        if (pBlock->m_bSelected && !AskToKeepScripts(pBlock)) return;
    auto nItems = [this] { return m_pDocument->m_lBlockLst.size() + m_pDocument->m_lLinkLst.size(); };
    const size_t nBefore = nItems();
    m_pDocument->DelSelection();
    // Counts are compared so a delete that removed nothing records no edit.
    if (nItems() != nBefore) MarkEdited(m_pDocument);
    Repaint();
}

void CModelView::Copy()
{
    const CBlockUnit* pSource = m_pDocument->m_pBlockCurr;
    if (!pSource) return;  // nothing to copy: the clipboard keeps what it has
    g_clipboard.Copy(*pSource);
}

void CModelView::Cut()
{
    CBlockUnit* pBlock = m_pDocument->m_pBlockCurr;
    if (!pBlock) return;  // nothing to cut: the clipboard keeps what it has
    if (!AskToKeepScripts(pBlock)) return;
    g_clipboard.Cut(*pBlock);
    m_pDocument->DelCurrBlock();
    // The removed block belongs to the view to free.
    delete pBlock;
    MarkEdited(m_pDocument);
    Repaint();
}

void CModelView::Paste()
{
    if (g_clipboard.IsEmpty()) return;
    // Pasting again puts down the copy still being placed first, each its own
    // step to undo.
    if (m_nState == VS_PLACE_PASTED) {
        // A copy still being placed is put down first.
        m_pDocument->RoundSelection();
        FinishEdit();
    }
    const FileResult pasted = g_clipboard.PasteInto(*m_pDocument);
    if (!pasted.Ok()) {
        MessageBox(m_hWnd, pasted.sWhy.c_str(), "Error", MB_ICONERROR);
        return;
    }
    MarkEditing(m_pDocument);
    m_nState = VS_PLACE_PASTED;
    Repaint();
}

void CModelView::OpenBlockWindow(bool bScope)
{
    CBlockUnit* pBlock = m_pDocument->m_pBlockCurr;
    if (!pBlock) return;
    if (bScope)
        OpenBlockScope(pBlock);
    else
        OpenBlockEditor(pBlock);
    // The block remembers its document, which RootOf walks to find the worker running it.
    pBlock->m_pParentDoc = m_pDocument;
}

namespace {

bool AskForFile(HWND hOwner, bool bSave, char* pPath)
{
    OPENFILENAME ofn;
    ofn.hwndOwner = hOwner;
    ofn.lpstrFilter = kFileFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = pPath;
    ofn.nMaxFile = kMaxPath;
    ofn.lpstrDefExt = ".crv";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    // True when the user chose a file, whose path is written into pPath.
    return bSave ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
}

}  // namespace

void CModelView::LoadSubsystem()
{
    FATAL_IF(m_pDocument->m_pBlockCurr == NULL);
    CBlockUnit* pBlock = m_pDocument->m_pBlockCurr;
    char sPath[kMaxPath] = "";
    if (!AskForFile(m_hWnd, false, sPath)) return;
    // A subsystem has no script editor: its windows are its scope and its view.
    CloseBlockWindows(pBlock);
    {
        RunPause pause;
        ShowFileError(m_pDocument->LoadSubsystem(pBlock, sPath));
        // The loaded network is compiled straight away, still under the pause.
        pBlock->m_pSubDoc->Prepare();
    }
    MarkEdited(m_pDocument);
    Repaint();
}

void CModelView::SaveSubsystem()
{
    FATAL_IF(m_pDocument->m_pBlockCurr == NULL);
    CBlockUnit* pBlock = m_pDocument->m_pBlockCurr;
    char sPath[kMaxPath] = "";
    // The dialog comes first; a block with no nested document saves nothing.
    if (!AskForFile(m_hWnd, true, sPath) || !pBlock->m_pSubDoc) return;
    // Replaces the file only once the whole network is written; a failure
    // is reported and the previous file stays.
    ShowFileError(pBlock->m_pSubDoc->Save(sPath));
}

// ---- subsystem views -------------------------------------------------------

void OpenSubsystemView(CBlockUnit* pBlock, HWND hMDIClient)
{
    // An open view gets the focus instead of a second view opening.
    if (CModelView* pView = BlockWindowsOpen().View(pBlock)) {
        SetFocus(pView->m_hWnd);
        return;
    }
    if (!pBlock->m_pSubDoc) return;
    // No frame: a subsystem view neither asks to save on close nor clears the message list.
    auto* pView = new CModelView(nullptr, pBlock->m_pSubDoc);
    BlockWindowsOpen().SetView(pBlock, pView);
    pView->Create(pBlock->m_sName, hMDIClient);
}

void CloseSubsystemView(CBlockUnit* pBlock)
{
    // Runs the view's teardown directly, which unregisters the view and frees it.
    if (CModelView* pView = BlockWindowsOpen().View(pBlock)) pView->OnDestroy(0, 0);
}

void WaitServingSends(void (*Wait)(void*), void* pContext)
{
    // Wait runs with pContext on its own thread, and WaitForThread returns once that thread has
    // finished.
    std::thread waiter(Wait, pContext);
    WaitForThread(waiter);
}
