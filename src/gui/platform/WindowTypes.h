// Handles, messages and constants of the window-system services. The program's
// windows see only these names; what stands behind a handle is the layer's.
#pragma once

#include <cstdint>

// The two values of BOOL.
#define TRUE 1
#define FALSE 0

class QWidget;
class QMenu;
class QIcon;
class QFont;
class QImage;
class QPainter;
class QScreen;
struct DeviceContext;
struct CursorShape;

using HWND = QWidget*;
using HMENU = QMenu*;
using HICON = QIcon*;
using HFONT = QFont*;
using HBITMAP = QImage*;
using HDC = DeviceContext*;
using HCURSOR = const CursorShape*;
using HMONITOR = QScreen*;
using HINSTANCE = void*;
using BOOL = int;
using UINT = unsigned;
using WPARAM = unsigned;
using LPARAM = long;
using LRESULT = long;
using COLORREF = uint32_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// A painter for the window being painted (or for its overlay, from GetDC):
// the drawing services build their graphics context on it.
struct DeviceContext {
    QPainter* pPainter = nullptr;
};

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
};

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    RECT rcPaint;
};

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    long hbrBackground = 0;
    const char* lpszClassName = nullptr;
};

// Passed as the creation parameter of an MDI client.
struct CLIENTCREATESTRUCT {
    HMENU hWindowMenu = nullptr;
    UINT idFirstChild = 0;
};

struct SCROLLINFO {
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT idFrom = 0;
    UINT code = 0;
};

// Key and mouse events of a rich-text control, reported to its parent.
struct MSGFILTER {
    NMHDR nmhdr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A new selection or caret position of a rich-text control, reported to its
// parent.
struct CHARRANGE {
    int cpMin = 0;
    int cpMax = 0;
};
struct SELCHANGE {
    NMHDR nmhdr;
    CHARRANGE chrg;
};

// A double-click on a row of a report list, reported to its parent.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
};

// One toolbar button descriptor.
struct TBBUTTON {
    int iBitmap = 0;
    int idCommand = 0;
    uint8_t fsState = 0;
    uint8_t fsStyle = 0;
    uintptr_t dwData = 0;
    intptr_t iString = 0;
};

// A screen's whole rectangle and the part of it that windows may take, the
// desktop's panels left out.
struct MONITORINFO {
    RECT rcMonitor;
    RECT rcWork;
};

// A top-level window's rectangle when neither maximized nor minimized, and
// its show command (SW_MAXIMIZE, SW_MINIMIZE or SW_SHOWNORMAL).
struct WINDOWPLACEMENT {
    int showCmd = 0;
    RECT rcNormalPosition;
};

// Lets the window system choose a window's position or size.
constexpr int32_t CW_USEDEFAULT = INT32_MIN;

// Packing of message parameters.
constexpr unsigned LOWORD(unsigned long v) { return v & 0xFFFF; }
constexpr unsigned HIWORD(unsigned long v) { return (v >> 16) & 0xFFFF; }
constexpr unsigned MAKEWPARAM(unsigned lo, unsigned hi) { return (lo & 0xFFFF) | ((hi & 0xFFFF) << 16); }
constexpr LPARAM MAKELPARAM(int lo, int hi)
{
    return static_cast<LPARAM>(static_cast<uint32_t>((static_cast<uint32_t>(lo) & 0xFFFF) |
                                                     ((static_cast<uint32_t>(hi) & 0xFFFF) << 16)));
}
// Client coordinates of mouse messages are signed 16-bit halves.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<int16_t>(HIWORD(w)); }

// Messages.
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_SETFOCUS = 0x0007,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_NOTIFY = 0x004E,
    WM_SETICON = 0x0080,
    WM_NCCREATE = 0x0081,
    WM_NCHITTEST = 0x0084,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_TIMER = 0x0113,
    WM_INITMENUPOPUP = 0x0117,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MOUSEWHEEL = 0x020A,
    WM_MDIDESTROY = 0x0221,
    WM_MDIACTIVATE = 0x0222,
    WM_MDINEXT = 0x0224,
    WM_MDITILE = 0x0226,
    WM_MDICASCADE = 0x0227,
    WM_MDIICONARRANGE = 0x0228,
    WM_MDIGETACTIVE = 0x0229,
    WM_CUT = 0x0300,
    WM_COPY = 0x0301,
    WM_PASTE = 0x0302,
    WM_CLEAR = 0x0303,
    // First of the messages a program defines for its own windows.
    WM_USER = 0x0400,
};

// Window styles (the values the program's style words are made of).
enum : UINT {
    WS_OVERLAPPED = 0x00000000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_THICKFRAME = 0x00040000,
    WS_SYSMENU = 0x00080000,
    WS_HSCROLL = 0x00100000,
    WS_VSCROLL = 0x00200000,
    WS_DLGFRAME = 0x00400000,
    WS_BORDER = 0x00800000,
    WS_CAPTION = 0x00C00000,
    WS_MAXIMIZE = 0x01000000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_VISIBLE = 0x10000000,
    WS_CHILD = 0x40000000,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
    WS_EX_TOOLWINDOW = 0x00000080,
    // Edit controls.
    ES_RIGHT = 0x0002,
    ES_MULTILINE = 0x0004,
    ES_AUTOVSCROLL = 0x0040,
    ES_AUTOHSCROLL = 0x0080,
    ES_READONLY = 0x0800,
    ES_NUMBER = 0x2000,
};

// Class styles.
enum : UINT { CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008 };

// Size types of WM_SIZE.
enum : WPARAM { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

// Mouse key flags of mouse messages.
enum : WPARAM { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008, MK_MBUTTON = 0x0010 };

// Virtual-key codes; letters and digits are their upper-case ASCII codes.
enum : WPARAM {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F12 = 0x7B,
};

// Non-client hit-test results.
enum : LRESULT {
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTSYSMENU = 3,
    HTMINBUTTON = 8,
    HTMAXBUTTON = 9,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
    HTCLOSE = 20,
};

// Scroll bars and their requests.
enum : int { SB_HORZ = 0, SB_VERT = 1 };
enum : unsigned {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};
enum : UINT { SIF_RANGE = 0x1, SIF_PAGE = 0x2, SIF_POS = 0x4, SIF_TRACKPOS = 0x10, SIF_ALL = 0x17 };

// MDI arrangement.
enum : WPARAM { MDITILE_VERTICAL = 0, MDITILE_HORIZONTAL = 1 };

// Message boxes.
enum : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Popup menu tracking.
enum : UINT { MF_BYCOMMAND = 0x0000, MF_ENABLED = 0x0000, MF_UNCHECKED = 0x0000, MF_GRAYED = 0x0001, MF_CHECKED = 0x0008 };
enum : UINT { TPM_LEFTALIGN = 0x0000, TPM_LEFTBUTTON = 0x0000, TPM_TOPALIGN = 0x0000, TPM_RETURNCMD = 0x0100 };

// Icon sizes of WM_SETICON.
enum : WPARAM { ICON_SMALL = 0, ICON_BIG = 1 };

// Toolbar button states and styles.
enum : uint8_t { TBSTATE_ENABLED = 0x04, TBSTYLE_BUTTON = 0x00, TBSTYLE_SEP = 0x01 };

// Notifications.
enum : UINT { EN_CHANGE = 0x0300, EN_MSGFILTER = 0x0700, EN_SELCHANGE = 0x0702, NM_DBLCLK = static_cast<UINT>(-3) };
enum : UINT {
    EM_SETSEL = 0x00B1,
    EM_SCROLLCARET = 0x00B7,
    EM_CANUNDO = 0x00C6,
    EM_UNDO = 0x00C7,
    EM_REDO = 0x0454,
    EM_CANREDO = 0x0455
};
enum : UINT { ENM_CHANGE = 0x00000001, ENM_KEYEVENTS = 0x00010000, ENM_MOUSEEVENTS = 0x00020000, ENM_SELCHANGE = 0x00080000 };

// List view extended styles and column alignment.
enum : UINT { LVS_EX_GRIDLINES = 0x01, LVS_EX_FULLROWSELECT = 0x20, LVCFMT_LEFT = 0 };

// System cursors.
enum : int { IDC_ARROW = 32512, IDC_CROSS = 32515, IDC_SIZENWSE = 32642, IDC_SIZEALL = 32646 };

// Resource types of the program's own resources.
enum : UINT { RT_BITMAP = 2, RT_TOOLBAR = 241 };

// File dialog flags.
enum : UINT { OFN_PATHMUSTEXIST = 0x0800, OFN_FILEMUSTEXIST = 0x1000 };

// Show command of the shell's open action and of a window neither maximized
// nor minimized.
enum : int { SW_SHOWNORMAL = 1 };
