#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <algorithm>

#include "platform/Mdi.h"
#include "platform/WindowInternal.h"

namespace {

// The MDI client: keeps the window menu's list of children up to date.
class MdiClient : public QMdiArea {
public:
    MdiClient(HMENU hWindowMenu, UINT nFirstId) : m_hWindowMenu(hWindowMenu), m_nFirstId(nFirstId)
    {
        connect(this, &QMdiArea::subWindowActivated, [this] {
            RefreshWindowMenu();
            TellActivation();
        });
    }

    // Live children, by default in creation order; the window menu numbers them from the first id.
    std::vector<HWND> Children(QMdiArea::WindowOrder order = QMdiArea::CreationOrder) const
    {
        std::vector<HWND> vChildren;
        for (QMdiSubWindow* pSub : subWindowList(order)) {
            auto* pHolder = pSub->widget();
            HWND hChild = pHolder ? pHolder->focusProxy() : nullptr;
            WindowInfo* pInfo = FindWindowInfo(hChild);
            if (pInfo && !pInfo->bDestroying) vChildren.push_back(hChild);
        }
        return vChildren;
    }

    HWND Active(bool* pMaximized) const
    {
        QMdiSubWindow* pSub = currentSubWindow();
        for (HWND hChild : Children()) {
            if (FindWindowInfo(hChild)->pOuter != pSub) continue;
            if (pMaximized) *pMaximized = pSub->isMaximized();
            return hChild;
        }
        if (pMaximized) *pMaximized = false;
        return nullptr;
    }

    bool ActivateById(UINT nId)
    {
        std::vector<HWND> vChildren = Children();
        if (nId < m_nFirstId || nId >= m_nFirstId + vChildren.size()) return false;
        auto* pSub = static_cast<QMdiSubWindow*>(FindWindowInfo(vChildren[nId - m_nFirstId])->pOuter);
        if (pSub->isMinimized()) pSub->showNormal();
        setActiveSubWindow(pSub);
        RefreshWindowMenu();
        return true;
    }

    // WM_MDIACTIVATE to the child that lost the activation and to the one
    // that gained it, lParam naming the second (null for none).
    void TellActivation()
    {
        HWND hActive = Active(nullptr);
        HWND hLost = m_hActive;
        if (hActive == hLost) return;
        m_hActive = hActive;
        const LPARAM lGained = reinterpret_cast<LPARAM>(hActive);
        WindowInfo* pLost = FindWindowInfo(hLost);
        if (pLost && !pLost->bDestroying) SendMessage(hLost, WM_MDIACTIVATE, 0, lGained);
        if (hActive) SendMessage(hActive, WM_MDIACTIVATE, 0, lGained);
    }

    void RefreshWindowMenu()
    {
        if (!m_hWindowMenu) return;
        for (QAction* pAction : m_vListed) {
            m_hWindowMenu->removeAction(pAction);
            delete pAction;
        }
        m_vListed.clear();
        std::vector<HWND> vChildren = Children();
        if (vChildren.empty()) return;
        m_vListed.push_back(m_hWindowMenu->addSeparator());
        HWND hActive = Active(nullptr);
        for (size_t i = 0; i < vChildren.size(); ++i) {
            QString sText = QString("&%1 %2").arg(i + 1).arg(FindWindowInfo(vChildren[i])->pOuter->windowTitle());
            QAction* pAction = m_hWindowMenu->addAction(sText);
            pAction->setData(static_cast<UINT>(m_nFirstId + i));
            pAction->setCheckable(true);
            pAction->setChecked(vChildren[i] == hActive);
            m_vListed.push_back(pAction);
        }
    }

    // Side by side (vertical) or one above the other (horizontal).
    void Tile(bool bVertical)
    {
        std::vector<QMdiSubWindow*> vTiled = Restored(QMdiArea::CreationOrder);
        int n = static_cast<int>(vTiled.size());
        QSize area = viewport()->size();
        for (int i = 0; i < n; ++i) {
            if (bVertical) {
                int x0 = area.width() * i / n, x1 = area.width() * (i + 1) / n;
                vTiled[i]->setGeometry(x0, 0, x1 - x0, area.height());
            } else {
                int y0 = area.height() * i / n, y1 = area.height() * (i + 1) / n;
                vTiled[i]->setGeometry(0, y0, area.width(), y1 - y0);
            }
        }
    }

    // A staircase from the top left corner, each child one caption lower and
    // further right than the one below it and as large as the client less the
    // room the staircase needs; it starts again at the corner after a third
    // of the client's height. The front child stays in front.
    void Cascade()
    {
        std::vector<QMdiSubWindow*> vStacked = Restored(QMdiArea::StackingOrder);
        if (vStacked.empty()) return;
        const int nStep = CaptionStep(vStacked.front());
        const QSize area = viewport()->size();
        const int nStairs = area.height() / (3 * nStep);
        const QSize size(std::max(area.width() - nStairs * nStep, 1), std::max(area.height() - nStairs * nStep, 1));
        for (size_t i = 0; i < vStacked.size(); ++i) {
            int nOffset = nStep * static_cast<int>(i % (nStairs + 1));
            vStacked[i]->setGeometry(QRect(QPoint(nOffset, nOffset), size));
            vStacked[i]->raise();
        }
    }

    // Minimised children in a row along the bottom edge.
    void ArrangeIcons()
    {
        int x = 0;
        for (HWND hChild : Children()) {
            auto* pSub = static_cast<QMdiSubWindow*>(FindWindowInfo(hChild)->pOuter);
            if (!pSub->isMinimized()) continue;
            QSize size = pSub->size();
            pSub->move(x, viewport()->height() - size.height());
            x += size.width();
        }
    }

protected:
    // Ctrl+Tab goes to the window that has the focus, as any key does; the
    // program steps through its windows itself, at the press.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::KeyPress || pEvent->type() == QEvent::KeyRelease) {
            const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
            if (nKey == Qt::Key_Tab || nKey == Qt::Key_Backtab) return false;
        }
        return QMdiArea::eventFilter(pWatched, pEvent);
    }

private:
    // The children that are not minimised, maximised ones restored first.
    std::vector<QMdiSubWindow*> Restored(QMdiArea::WindowOrder order)
    {
        std::vector<QMdiSubWindow*> vRestored;
        for (HWND hChild : Children(order)) {
            auto* pSub = static_cast<QMdiSubWindow*>(FindWindowInfo(hChild)->pOuter);
            if (pSub->isMinimized()) continue;
            if (pSub->isMaximized()) pSub->showNormal();
            vRestored.push_back(pSub);
        }
        return vRestored;
    }

    // The height of a child's caption bar, the frame above it included.
    static int CaptionStep(QMdiSubWindow* pSub)
    {
        QStyleOptionTitleBar option;
        option.initFrom(pSub);
        return std::max(pSub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, pSub), 1);
    }

    HMENU m_hWindowMenu;
    UINT m_nFirstId;
    HWND m_hActive = nullptr;  // the child last told it is active
    std::vector<QAction*> m_vListed;
};

MdiClient* MdiClientOf(HWND hWnd)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    return pInfo && pInfo->sClass == "MDICLIENT" ? static_cast<MdiClient*>(hWnd) : nullptr;
}

LRESULT MdiClientProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    MdiClient* pClient = MdiClientOf(hWnd);
    switch (nMsg) {
    case WM_MDIGETACTIVE: {
        bool bMaximized = false;
        HWND hActive = pClient->Active(&bMaximized);
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = bMaximized;
        return reinterpret_cast<LRESULT>(hActive);
    }
    case WM_MDITILE: pClient->Tile(wParam == MDITILE_VERTICAL); return TRUE;
    case WM_MDICASCADE: pClient->Cascade(); return TRUE;
    case WM_MDIICONARRANGE: pClient->ArrangeIcons(); return 0;
    case WM_MDINEXT:
        lParam ? pClient->activatePreviousSubWindow() : pClient->activateNextSubWindow();
        return 0;
    default: return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

}  // namespace

HWND CreateMdiClient(HWND hParent, UINT nStyle, int nId, const CLIENTCREATESTRUCT* pCreate)
{
    auto* pClient = new MdiClient(pCreate ? pCreate->hWindowMenu : nullptr, pCreate ? pCreate->idFirstChild : 0);
    pClient->setParent(hParent);
    // With the scroll bars a child moved past an edge can still be reached.
    pClient->setHorizontalScrollBarPolicy((nStyle & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    pClient->setVerticalScrollBarPolicy((nStyle & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    WindowInfo info;
    info.pfnProc = MdiClientProc;
    info.pOuter = pClient;
    info.sClass = "MDICLIENT";
    info.nId = nId;
    RegisterHandle(pClient, info);
    return pClient;
}

void ForgetMdiChild(QWidget* pOuter)
{
    auto* pSub = qobject_cast<QMdiSubWindow*>(pOuter);
    if (auto* pClient = pSub ? static_cast<MdiClient*>(pSub->mdiArea()) : nullptr) {
        pClient->removeSubWindow(pSub);
        pClient->RefreshWindowMenu();
    }
}

HWND CreateMDIWindow(const char* pClassName, const char* pWindowName, UINT nStyle, int x, int y, int nWidth,
                     int nHeight, HWND hMdiClient, HINSTANCE, LPARAM)
{
    MdiClient* pClient = MdiClientOf(hMdiClient);
    WNDCLASS cls;
    if (!pClient || !FindClass(pClassName, &cls)) return nullptr;
    auto* pWnd = new WindowWidget(cls.style);
    auto* pSub = new QMdiSubWindow;
    pSub->setWidget(MakeClientHolder(pWnd));
    pSub->setWindowTitle(QString::fromUtf8(pWindowName ? pWindowName : ""));
    pClient->addSubWindow(pSub);
    // Children the system places step down and right, as a cascade does, so
    // a new one does not hide the one before it.
    if (x == CW_USEDEFAULT) x = y = 24 * ((pClient->subWindowList().size() - 1) % 8);
    pSub->setGeometry(OuterGeometry(x, y, nWidth, nHeight, QSize(400, 300)));
    WindowInfo info;
    info.pfnProc = cls.lpfnWndProc;
    info.pOuter = pSub;
    info.sClass = cls.lpszClassName;
    info.nStyle = nStyle;
    RegisterHandle(pWnd, info);
    WatchOuter(pSub, pWnd);
    if (!SendCreateMessages(pWnd)) return nullptr;
    if (nStyle & WS_MAXIMIZE)
        pSub->showMaximized();
    else
        pSub->show();
    pClient->setActiveSubWindow(pSub);
    pClient->RefreshWindowMenu();
    // Added, it became active before it was a window to be told so.
    pClient->TellActivation();
    return pWnd;
}

LRESULT DefFrameProc(HWND hWnd, HWND hMdiClient, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    MdiClient* pClient = MdiClientOf(hMdiClient);
    if (nMsg == WM_COMMAND && pClient && pClient->ActivateById(LOWORD(wParam))) return 0;
    if (nMsg == WM_SIZE && pClient) {
        pClient->setGeometry(0, 0, LOWORD(lParam), HIWORD(lParam));
        return 0;
    }
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}
