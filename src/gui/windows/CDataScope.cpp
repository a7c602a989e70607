#include "windows/CDataScope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "model/BlockPath.h"
#include "model/CBlockUnit.h"
#include "model/CVariable.h"
#include "model/CoreHooks.h"
#include "platform/AdjustableArrowCap.h"
#include "platform/Bitmap.h"
#include "platform/Dialogs.h"
#include "platform/Font.h"
#include "platform/FontFamily.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"
#include "platform/Pen.h"
#include "platform/SolidBrush.h"
#include "platform/StringFormat.h"
#include "windows/BlockWindowTable.h"
#include "windows/CommandTable.h"
#include "windows/FileErrorBox.h"
#include "windows/FrameServices.h"
#include "windows/ResourceIds.h"
#include "windows/ScopeCsv.h"
#include "windows/TracePalette.h"

namespace {

constexpr int kLeft = 50;
constexpr int kBottom = 20;
constexpr int kTop = 20;
constexpr int kAxisEnd = 12;
constexpr size_t kHistoryLimit = 10000;
// At zoom 1 a sample a pixel, as samples are about 0.01 s apart.
constexpr double kPixelsPerSecond = 100.0;
constexpr double kZoom = 0.9;
const char kCaption[] = "Corvane Data Scope";

// Six decimals while the integer part is short; past that the same six
// decimals of a mantissa, so a label never runs to hundreds of digits.
std::string Number(double d)
{
    char sz[64];
    std::snprintf(sz, sizeof sz, std::fabs(d) < 1e6 ? "%f" : "%e", d);
    return sz;
}

// The edge of a label's box that stays put when its number needs more room.
enum class Grow { Left, Right, Both };

struct Label {
    std::string sText;
    RectF rcBox;  // the box a short number is centred in
    Grow nGrow;
};

// The label's box widened to the text from its fixed edge, then shifted back
// inside the client area if it sticks out.
RectF FitBox(const Label& label, float fTextWidth, float fClientWidth)
{
    RectF rc = label.rcBox;
    const float fExtra = std::max(0.0f, fTextWidth - rc.width);
    if (label.nGrow == Grow::Left) rc.x -= fExtra;
    if (label.nGrow == Grow::Both) rc.x -= fExtra / 2;
    rc.width += fExtra;
    rc.x = std::clamp(rc.x, 0.0f, std::max(0.0f, fClientWidth - rc.width));
    return rc;
}

// Draws each label whole on one line, centred in its fitted box, on paper of
// its own so an axis running under a wide number does not strike it through.
// A label whose box would cover one drawn before it is left out, so the first
// ones win.
void DrawLabels(Graphics& g, const Font& font, const std::vector<Label>& vLabels, float fClientWidth)
{
    SolidBrush brush(0xFF000000);
    SolidBrush paper(0xFFFFFFFF);
    StringFormat centre;
    centre.SetAlignment(StringAlignmentCenter);
    centre.SetLineAlignment(StringAlignmentCenter);
    std::vector<RectF> vTaken;
    for (const Label& label : vLabels) {
        const RectF rcText = g.MeasureString(label.sText, &font, RectF{}, &centre);
        const RectF rc = FitBox(label, rcText.width, fClientWidth);
        if (std::any_of(vTaken.begin(), vTaken.end(), [&](const RectF& taken) { return rc.IntersectsWith(taken); }))
            continue;
        vTaken.push_back(rc);
        const float fCentreX = rc.x + rc.width / 2, fCentreY = rc.y + rc.height / 2;
        g.FillRectangle(&paper, static_cast<int>(std::floor(fCentreX - rcText.width / 2)),
                        static_cast<int>(std::floor(fCentreY - rcText.height / 2)),
                        static_cast<int>(std::ceil(rcText.width)), static_cast<int>(std::ceil(rcText.height)));
        // A layout of no extent neither wraps nor clips: the text is centred on the point.
        g.DrawString(label.sText, &font, RectF{fCentreX, fCentreY, 0, 0}, &centre, &brush);
    }
}

void TrimToLimit(std::deque<double>& samples)
{
    if (samples.size() >= kHistoryLimit)
        samples.erase(samples.begin(), samples.end() - static_cast<std::ptrdiff_t>(kHistoryLimit));
}

// A flat signal, or none, gets a tenth of its size either side, or 1 about
// zero: limits that read as numbers and do not change with the window.
void WidenFlat(double& dMin, double& dMax)
{
    if (dMax != dMin) return;
    const double dTenth = std::fabs(dMin) / 10;
    const double dMargin = dTenth > 0 ? dTenth : 1.0;
    dMin -= dMargin;
    dMax += dMargin;
}

void DrawAxes(Graphics& g, int W, int H)
{
    AdjustableArrowCap arrow(8.0f, 4.0f, true);
    Pen axis(0xFF000000, 1.0f);
    axis.SetCustomEndCap(&arrow);
    g.DrawLine(&axis, kLeft, H - kBottom, kLeft, kAxisEnd);
    g.DrawLine(&axis, kLeft, H - kBottom, W - kAxisEnd, H - kBottom);
}

}  // namespace

std::mutex CDataScope::s_mtxAttach;

CDataScope::CDataScope(CBlockUnit* pBlock) : m_pBlock(pBlock)
{
    FATAL_IF(pBlock == NULL);
}

HWND CDataScope::Create(HWND hMDIClient)
{
    m_opener = MdiOpener(hMDIClient);
    UINT nStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW | m_opener.MaximizedStyle();
    const Rect& rc = m_pBlock->m_rcScope;
    return CreateMDIWindow("WINDOW", Caption().c_str(), nStyle, rc.x, rc.y, rc.width, rc.height, hMDIClient,
                           GetModuleHandle(nullptr), 0);
}

LRESULT CDataScope::MsgProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    HWND hWnd = m_hWnd;  // the destroy handler deletes this object
    switch (nMessage) {
    case WM_CREATE: OnCreate(wParam, lParam); break;
    case WM_DESTROY: OnDestroy(wParam, lParam); break;
    case WM_MOVE: OnMove(wParam, lParam); break;
    case WM_SIZE: OnSize(wParam, lParam); break;
    case WM_PAINT: OnPaint(wParam, lParam); break;
    case WM_KEYDOWN: OnKeyDown(wParam, lParam); break;
    case WM_COMMAND: OnCommand(wParam, lParam); break;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); break;
    case WM_MOUSEWHEEL: OnMouseWheel(wParam, lParam); break;
    case WM_RBUTTONDOWN: OnRButtonDown(wParam, lParam); break;
    case WM_ERASEBKGND: return 0;
    default: break;
    }
    return DefMDIChildProc(hWnd, nMessage, wParam, lParam);
}

void CDataScope::OnCreate(WPARAM, LPARAM)
{
    Reload();
    m_hIcon = LoadIcon(GetModuleHandle(nullptr), IDI_SCOPE_ICON);
    SendMessage(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    m_hMenu = LoadMenu(GetModuleHandle(nullptr), IDR_SCOPE_MENU);
}

void CDataScope::Reload()
{
    std::lock_guard<std::mutex> lock(m_mtxHistory);
    m_vHistory.clear();
    m_vTime.clear();
    m_vTrace.clear();
    m_nUpdateCount = 0;
    std::vector<uint32_t> vOwnColor;
    for (const std::vector<CVariable*>* pList : {&m_pBlock->m_vInput, &m_pBlock->m_vOutput}) {
        for (const CVariable* pVar : *pList) {
            m_vHistory.emplace_back();
            m_vTrace.push_back({pVar->m_sName, 0});
            vOwnColor.push_back(pVar->m_nColor);
        }
    }
    const std::vector<uint32_t> vColor = TraceColors(vOwnColor);
    for (size_t i = 0; i < m_vTrace.size(); ++i) m_vTrace[i].nColor = vColor[i];
}

void CDataScope::Rebind(CBlockUnit* pBlock)
{
    std::lock_guard<std::mutex> lock(s_mtxAttach);
    BlockWindowsOpen().SetScope(m_pBlock, nullptr);
    m_pBlock = pBlock;
    BlockWindowsOpen().SetScope(pBlock, this);
}

double CDataScope::SampleOf(size_t nHistory) const
{
    size_t nInputs = m_pBlock->m_vInput.size();
    if (nHistory < nInputs) return m_pBlock->m_vInput[nHistory]->m_dValue;
    return m_pBlock->m_vOutput[nHistory - nInputs]->m_dValue;
}

void CDataScope::Update(int bAppend, double dTime)
{
    {
        std::lock_guard<std::mutex> lock(m_mtxHistory);
        size_t nVariables = m_pBlock->m_vInput.size() + m_pBlock->m_vOutput.size();
        for (size_t i = 0; i < m_vHistory.size(); ++i) {
            std::deque<double>& history = m_vHistory[i];
            TrimToLimit(history);
            if (bAppend && i < nVariables) history.push_back(SampleOf(i));
        }
        TrimToLimit(m_vTime);
        if (bAppend) m_vTime.push_back(dTime);
        if (m_nUpdateCount++ % 3 != 0) return;
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Told apart from the block's script editor in the window menu.
std::string CDataScope::Caption() const
{
    return m_pBlock->m_sName + " - 示波器";
}

std::vector<std::string> CDataScope::ProbePaths() const
{
    const std::string sBlock = BlockPath(*m_pBlock) + ".";
    std::vector<std::string> vPaths;
    for (const Trace& trace : m_vTrace) vPaths.push_back(sBlock + EscapedName(trace.sName));
    return vPaths;
}

void CDataScope::AppendSample(double dTime, const double* pValues, size_t nValues)
{
    {
        std::lock_guard<std::mutex> lock(m_mtxHistory);
        if (nValues != m_vHistory.size()) return;
        for (size_t i = 0; i < m_vHistory.size(); ++i) {
            TrimToLimit(m_vHistory[i]);
            m_vHistory[i].push_back(pValues[i]);
        }
        TrimToLimit(m_vTime);
        m_vTime.push_back(dTime);
    }
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CDataScope::ShowMonitored(bool bMonitored, std::uint64_t nLost)
{
    std::string sCaption = Caption();
    if (bMonitored) sCaption += " · 目标监视";
    if (bMonitored && nLost != 0) sCaption += " · 丢失 " + std::to_string(nLost);
    SetWindowText(m_hWnd, sCaption.c_str());
}

void CDataScope::StorePlacement()
{
    RECT rc, rcParent;
    GetWindowRect(m_hWnd, &rc);
    GetWindowRect(GetParent(m_hWnd), &rcParent);
    m_pBlock->m_rcScope = Rect{rc.left - rcParent.left, rc.top - rcParent.top, rc.right - rc.left, rc.bottom - rc.top};
}

void CDataScope::OnMove(WPARAM, LPARAM)
{
    StorePlacement();
}

void CDataScope::OnSize(WPARAM wParam, LPARAM)
{
    if (wParam == SIZE_MINIMIZED) m_bMinimized = 1;
    if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) m_bMinimized = 0;
    StorePlacement();
    Update(0, 0.0);
}

void CDataScope::OnMouseMove(WPARAM, LPARAM lParam)
{
    m_nMouseX = GET_X_LPARAM(lParam);
    m_nMouseY = GET_Y_LPARAM(lParam);
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Turned away from the user (a positive delta) the wheel zooms in, as it
// does in other programs: fewer seconds across the plot.
void CDataScope::OnMouseWheel(WPARAM wParam, LPARAM)
{
    if (GET_WHEEL_DELTA_WPARAM(wParam) > 0)
        m_dXScale /= kZoom;
    else
        m_dXScale *= kZoom;
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CDataScope::OnKeyDown(WPARAM wParam, LPARAM)
{
    FrameServices* pFrame = GetFrameServices();
    const unsigned nCommand = FrameCommandOfKey(wParam);
    if (nCommand && pFrame) SendMessage(pFrame->FrameWindow(), WM_COMMAND, nCommand, 0);
}

void CDataScope::OnCommand(WPARAM wParam, LPARAM)
{
    switch (LOWORD(wParam)) {
    case ID_EXIT: DestroyWindow(m_hWnd); break;
    case ID_EXPORT_DATA: ExportData(); break;
    case ID_SAVE_IMAGE: SaveImage(); break;
    default: break;
    }
}

void CDataScope::OnRButtonDown(WPARAM, LPARAM)
{
    POINT pt;
    GetCursorPos(&pt);
    TrackPopupMenu(GetSubMenu(m_hMenu, 0), TPM_LEFTALIGN | TPM_TOPALIGN, pt.x, pt.y, 0, m_hWnd, nullptr);
}

void CDataScope::ExportData()
{
    std::string sPath;
    if (!AskFilePath(true, m_hWnd, "CSV (*.csv)\0*.csv\0\0", ".csv", OFN_PATHMUSTEXIST, sPath)) return;
    std::vector<std::string> vNames;
    for (const Trace& trace : m_vTrace) vNames.push_back(trace.sName);
    std::string sCsv;
    {
        std::lock_guard<std::mutex> lock(m_mtxHistory);
        sCsv = ScopeCsv(vNames, m_vHistory, m_vTime);
    }
    WriteOrSay(sPath, sCsv);
}

void CDataScope::SaveImage()
{
    std::string sPath;
    if (!AskFilePath(true, m_hWnd, "PNG (*.png)\0*.png\0\0", ".png", OFN_PATHMUSTEXIST, sPath)) return;
    // The picture of the traces, not of where the pointer happened to be.
    WriteOrSay(sPath, Render(false).EncodePng());
}

void CDataScope::WriteOrSay(const std::string& sPath, const std::string& sContent) const
{
    ReplaceFileOrSay(m_hWnd, sPath, sContent);
}

void CDataScope::OnDestroy(WPARAM, LPARAM)
{
    m_opener.ReturnFocus(m_hWnd);
    {
        std::lock_guard<std::mutex> lock(s_mtxAttach);
        BlockWindowsOpen().SetScope(m_pBlock, nullptr);
    }
    DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    delete this;
}

void CDataScope::OnPaint(WPARAM, LPARAM)
{
    PAINTSTRUCT ps;
    HDC hDC = BeginPaint(m_hWnd, &ps);
    if (!m_bMinimized && hDC->pPainter) {
        const Bitmap bitmap = Render(true);
        Graphics screen(hDC->pPainter);
        screen.DrawImage(&bitmap, 0, 0);
    }
    EndPaint(m_hWnd, &ps);
}

Bitmap CDataScope::Render(bool bPointer)
{
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    Bitmap bitmap(rc.right, rc.bottom);
    {
        Graphics g(&bitmap);
        Draw(g, rc.right, rc.bottom, bPointer);
    }
    return bitmap;
}

// The last samples that fit the plot's width at the zoom, placed by the
// simulated time they were taken at; samples that do not fill the width
// start at its left edge.
CDataScope::View CDataScope::Visible(int W) const
{
    View view{};
    view.dSpan = std::max(0.0, W - 70.0) / (kPixelsPerSecond * m_dXScale);
    if (!m_vTime.empty()) view.dStart = std::max(m_vTime.front(), m_vTime.back() - view.dSpan);
    view.nFirst = static_cast<size_t>(std::lower_bound(m_vTime.begin(), m_vTime.end(), view.dStart) - m_vTime.begin());
    view.dMin = std::numeric_limits<double>::infinity();
    view.dMax = -view.dMin;
    // A NaN sample widens nothing.
    for (const std::deque<double>& history : m_vHistory) {
        for (size_t k = view.nFirst; k < history.size(); ++k) {
            view.dMin = std::min(view.dMin, history[k]);
            view.dMax = std::max(view.dMax, history[k]);
        }
    }
    if (view.dMin > view.dMax) view.dMin = view.dMax = 0;
    WidenFlat(view.dMin, view.dMax);
    return view;
}

void CDataScope::Draw(Graphics& g, int W, int H, bool bPointer)
{
    FontFamily family("Tahoma");
    Font font(&family, 10);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.Clear(0xFFFFFFFF);
    DrawAxes(g, W, H);

    std::lock_guard<std::mutex> lock(m_mtxHistory);
    const View view = Visible(W);
    const double dPlot = H - 40.0;
    m_dYScale = dPlot / (view.dMax - view.dMin);

    // The read-outs under the pointer come first: an axis label they would
    // cover gives way to them.
    std::vector<Label> vLabels;
    if (bPointer && m_nMouseX >= kLeft && m_nMouseX <= W - 20 && m_nMouseY >= kTop && m_nMouseY <= H - kBottom) {
        Pen cross(0xFF646464, 1.0f);
        g.DrawLine(&cross, m_nMouseX, H - kBottom, m_nMouseX, kAxisEnd);
        g.DrawLine(&cross, kLeft, m_nMouseY, W - 20, m_nMouseY);
        double dValue = view.dMin + (H - m_nMouseY - 20) / dPlot * (view.dMax - view.dMin);
        double dTime = view.dStart + (m_nMouseX - kLeft) / (kPixelsPerSecond * m_dXScale);
        vLabels.push_back({Number(dValue), RectF{0, m_nMouseY - 10.0f, 45, 20}, Grow::Left});
        vLabels.push_back({Number(dTime), RectF{m_nMouseX - 25.0f, H - 20.0f, 50, 20}, Grow::Both});
    }
    vLabels.push_back({Number(view.dMax), RectF{0, 10, 45, 20}, Grow::Left});
    vLabels.push_back({Number(view.dMin), RectF{0, H - 40.0f, 45, 20}, Grow::Left});
    vLabels.push_back({Number(view.dStart), RectF{kLeft, H - 20.0f, 45, 20}, Grow::Right});
    vLabels.push_back({Number(view.dStart + view.dSpan), RectF{W - 50.0f, H - 20.0f, 45, 20}, Grow::Left});
    DrawLabels(g, font, vLabels, static_cast<float>(W));

    DrawTraces(g, H, view);
    DrawLegend(g, font, W);
}

void CDataScope::DrawTraces(Graphics& g, int H, const View& view) const
{
    const double dPixelsPerSecond = kPixelsPerSecond * m_dXScale;
    auto X = [&](size_t k) { return static_cast<float>(kLeft + (m_vTime[k] - view.dStart) * dPixelsPerSecond); };
    auto Y = [&](double v) { return static_cast<float>((H - kBottom) - (v - view.dMin) * m_dYScale); };
    Pen trace(0xFF000000, 1.0f);
    for (size_t i = 0; i < m_vHistory.size(); ++i) {
        const std::deque<double>& history = m_vHistory[i];
        trace.SetColor(m_vTrace[i].nColor);
        for (size_t m = view.nFirst; m + 1 < history.size() && m + 1 < m_vTime.size(); ++m)
            g.DrawLine(&trace, X(m), Y(history[m]), X(m + 1), Y(history[m + 1]));
    }
}

// A row per variable in the traces' colours, a history without samples
// leaving its row blank; the caption above them.
void CDataScope::DrawLegend(Graphics& g, const Font& font, int W) const
{
    StringFormat right;
    right.SetAlignment(StringAlignmentFar);
    for (size_t l = 0; l < m_vHistory.size(); ++l) {
        if (m_vHistory[l].empty()) continue;
        SolidBrush legend(m_vTrace[l].nColor);
        g.DrawString(m_vTrace[l].sName, &font, RectF{W - 200.0f, 20.0f * l + 25, 180, 20}, &right, &legend);
    }
    SolidBrush brush(0xFF000000);
    g.DrawString(kCaption, &font, RectF{W - 200.0f, 0, 190, 20}, &right, &brush);
}
