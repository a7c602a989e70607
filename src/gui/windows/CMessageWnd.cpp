/*
 * Keeps compiler messages in a report-style list view that fills a tool window owned by the main
 * frame, and lets a double-click on a row lead to that message's place through GoToMessage. Each
 * row is mirrored in m_vMessage, and the two stay index for index because AddMessage appends to
 * both and ClrMessage empties both. Sizing goes to the frame first through FrameServices::OnSize,
 * then the list fills the client area and its text column takes the width the fixed columns leave.
 * On WM_DESTROY the window tells the frame, clears its rows, has the frame lay out again without
 * it, and deletes itself.
 */
#include "windows/CMessageWnd.h"

#include "model/CoreHooks.h"
#include "windows/FrameServices.h"
#include "windows/MessageTarget.h"

namespace {

constexpr UINT kWindowStyle = 0x54CF0000;
constexpr UINT kListStyle = 0x50000205;
// The first three columns take exactly this much; the text column the rest.
constexpr int kFixedColumns = 200;

// Titles and starting widths in the list's column order; the first three widths add up to
// kFixedColumns (100 + 40 + 60 = 200).
struct Column {
    const char* pTitle;
    int nWidth;
} const kColumns[] = {{"Block Name", 100}, {"Line", 40}, {"Column", 60}, {"Message", 1000}};

}  // namespace

CMessageWnd::CMessageWnd(FrameServices* pParent) : m_pParent(pParent)
{
    // Keys, sizing, navigation and closing below all use m_pParent without checking it again.
    FATAL_IF(pParent == NULL);
}

HWND CMessageWnd::Create()
{
    return CreateWindowEx(WS_EX_TOOLWINDOW, "WINDOW", "Message", kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, 100, 200,
                          m_pParent->FrameWindow(), nullptr, GetModuleHandle(nullptr), nullptr);
}

LRESULT CMessageWnd::MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    switch (nMessage) {
    case WM_CREATE:
        OnCreate();
        break;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SIZE:
        OnSize();
        return 0;
    case WM_NCHITTEST:
        return OnNCHitTest(wParam, lParam);
    case WM_NOTIFY:
        return OnNotify(lParam);
    case WM_KEYDOWN:
        // Part of the frame: its keys are the frame's.
        return SendMessage(m_pParent->FrameWindow(), WM_KEYDOWN, wParam, lParam);
    case WM_ERASEBKGND:
        return 0;
    default:
        break;
    }
    return CWnd::MsgProc(nMessage, wParam, lParam);
}

void CMessageWnd::OnCreate()
{
    m_hListView = CreateWindowEx(0, "SysListView32", nullptr, kListStyle, 0, 0, 0, 0, m_hWnd, nullptr,
                                 GetModuleHandle(nullptr), nullptr);
    ListView_SetExtendedListViewStyle(m_hListView, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    for (int i = 0; i < 4; ++i) ListView_InsertColumn(m_hListView, i, kColumns[i].pTitle, kColumns[i].nWidth, LVCFMT_LEFT);
}

void CMessageWnd::AddMessage(const char* pBlockName, unsigned nLine, unsigned nColumn, const char* pText,
                             const MessagePlace& place)
{
    // The new row goes last, so its list index equals its index in m_vMessage, which OnNotify
    // relies on to find the message.
    int nRow = static_cast<int>(m_vMessage.size());
    ListView_InsertItem(m_hListView, nRow, pBlockName);
    ListView_SetItemText(m_hListView, nRow, 1, std::to_string(nLine).c_str());
    ListView_SetItemText(m_hListView, nRow, 2, std::to_string(nColumn).c_str());
    ListView_SetItemText(m_hListView, nRow, 3, pText);
    m_vMessage.push_back({pBlockName, nLine, nColumn, pText, place});
}

void CMessageWnd::ClrMessage()
{
    m_vMessage.clear();
    ListView_DeleteAllItems(m_hListView);
}

void CMessageWnd::OnSize()
{
    m_pParent->OnSize();
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    MoveWindow(m_hListView, 0, 0, rc.right - rc.left, rc.bottom - rc.top, TRUE);
    // A client area 500 wide gives the text column 500 - 200 = 300.
    ListView_SetColumnWidth(m_hListView, 3, rc.right - rc.left - kFixedColumns);
}

LRESULT CMessageWnd::OnNotify(LPARAM lParam)
{
    const auto* pItem = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
    const bool bRow = pItem->hdr.hwndFrom == m_hListView && pItem->hdr.code == NM_DBLCLK;
    // A double-click that misses every row reports an item index of -1, so the range check leaves
    // it unhandled.
    if (bRow && pItem->iItem >= 0 && pItem->iItem < static_cast<int>(m_vMessage.size()))
        GoToMessage(Message(m_vMessage[pItem->iItem]), *m_pParent);
    return 0;
}

// Pinned to the frame's bottom: only the top edge resizes it, and the caption
// buttons keep working.
LRESULT CMessageWnd::OnNCHitTest(WPARAM wParam, LPARAM lParam)
{
    // The default hit test runs first; HTTOP and the client area pass through unchanged, while
    // dragging by the caption and the other borders comes back as HTNOWHERE.
    LRESULT nHit = CWnd::MsgProc(WM_NCHITTEST, wParam, lParam);
    switch (nHit) {
    case HTCAPTION:
    case HTSYSMENU:
    case HTLEFT:
    case HTRIGHT:
    case HTBOTTOM:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        return HTNOWHERE;
    default:
        return nHit;
    }
}

void CMessageWnd::OnDestroy()
{
    // The frame learns of the close before the list is destroyed and lays out again after it;
    // after delete this no member may be touched, which is why MsgProc returns at once.
    m_pParent->MessageWindowClosed();
    ClrMessage();
    DestroyWindow(m_hListView);
    m_pParent->OnSize();
    delete this;
}
