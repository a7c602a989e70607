/*
 * Builds Qt menus from the program's menu resources and gives handle-style access to them. A menu
 * is a QMenu whose actions carry their command ids as data, with popups as nested QMenus. Lookups
 * go by position (ItemAt) or by command id through all popups (ItemOfCommand). TrackPopupMenu runs
 * a popup through Modal::RunPopupMenu, and AttachMenuBar puts a loaded menu's items on a main
 * window's bar, sending the owner WM_INITMENUPOPUP and WM_COMMAND.
 */
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "platform/Menus.h"
#include "platform/ModalInternal.h"
#include "platform/ResourceTables.h"
#include "platform/WindowInternal.h"

namespace {

// A null text makes a separator, an item with children makes a submenu filled by recursion, and
// any other item makes an action whose data is its command id.
void AddItems(QMenu* pMenu, const std::vector<MenuItemRes>& vItems)
{
    for (const MenuItemRes& item : vItems) {
        if (!item.pText) {
            pMenu->addSeparator();
        } else if (!item.vItems.empty()) {
            QMenu* pSub = pMenu->addMenu(QString::fromUtf8(item.pText));
            AddItems(pSub, item.vItems);
        } else {
            QAction* pAction = pMenu->addAction(QString::fromUtf8(item.pText));
            pAction->setData(item.nId);
        }
    }
}

// Null for a null menu or a position outside 0 to count-1; positions count separators and popups
// alike.
QAction* ItemAt(HMENU hMenu, int nPos)
{
    if (!hMenu || nPos < 0 || nPos >= hMenu->actions().size()) return nullptr;
    return hMenu->actions().at(nPos);
}

// Depth first, so a popup's items are searched before the items after it, and the first match wins
// when ids repeat. Separators are skipped because their data is empty and would read as id 0.
QAction* ItemOfCommand(HMENU hMenu, UINT nId)
{
    for (QAction* pItem : hMenu->actions()) {
        if (QMenu* pPopup = pItem->menu()) {
            if (QAction* pFound = ItemOfCommand(pPopup, nId)) return pFound;
        } else if (!pItem->isSeparator() && pItem->data().toUInt() == nId) {
            return pItem;
        }
    }
    return nullptr;
}

}  // namespace

// The new menu belongs to the caller and is freed with DestroyMenu; null when no resource has the
// id.
HMENU LoadMenu(HINSTANCE, unsigned nId)
{
    const MenuRes* pRes = FindMenuRes(nId);
    if (!pRes) return nullptr;
    auto* pMenu = new QMenu;
    AddItems(pMenu, pRes->vItems);
    return pMenu;
}

HMENU GetSubMenu(HMENU hMenu, int nPos)
{
    QAction* pItem = ItemAt(hMenu, nPos);
    return pItem ? pItem->menu() : nullptr;
}

BOOL DestroyMenu(HMENU hMenu)
{
    if (!hMenu) return FALSE;
    // Submenus made by addMenu are children of this menu, so they are deleted with it.
    delete hMenu;
    return TRUE;
}

int GetMenuItemCount(HMENU hMenu)
{
    return hMenu ? static_cast<int>(hMenu->actions().size()) : -1;
}

int GetMenuItemID(HMENU hMenu, int nPos)
{
    QAction* pItem = ItemAt(hMenu, nPos);
    // A popup gives -1 before the separator test can give 0.
    if (!pItem || pItem->menu()) return -1;
    return pItem->isSeparator() ? 0 : pItem->data().toInt();
}

std::string GetMenuString(HMENU hMenu, int nPos)
{
    QAction* pItem = ItemAt(hMenu, nPos);
    return pItem ? pItem->text().toStdString() : std::string();
}

BOOL IsMenuItemEnabled(HMENU hMenu, int nPos)
{
    QAction* pItem = ItemAt(hMenu, nPos);
    return pItem && pItem->isEnabled();
}

BOOL IsMenuItemChecked(HMENU hMenu, int nPos)
{
    QAction* pItem = ItemAt(hMenu, nPos);
    return pItem && pItem->isChecked();
}

int CheckMenuItem(HMENU hMenu, UINT nId, UINT nCheck)
{
    QAction* pItem = hMenu ? ItemOfCommand(hMenu, nId) : nullptr;
    if (!pItem) return -1;
    // The state before the change is returned, as MF_CHECKED or MF_UNCHECKED.
    const int nWas = pItem->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    pItem->setCheckable(true);
    // Any nCheck without the MF_CHECKED bit clears the mark.
    pItem->setChecked(nCheck & MF_CHECKED);
    return nWas;
}

int EnableMenuItem(HMENU hMenu, UINT nId, UINT nEnable)
{
    QAction* pItem = hMenu ? ItemOfCommand(hMenu, nId) : nullptr;
    if (!pItem) return -1;
    const int nWas = pItem->isEnabled() ? MF_ENABLED : MF_GRAYED;
    pItem->setEnabled(!(nEnable & MF_GRAYED));
    return nWas;
}

int TrackPopupMenu(HMENU hMenu, UINT nFlags, int x, int y, int, HWND hOwner, const RECT*)
{
    if (!hMenu) return 0;
    // With TPM_RETURNCMD the id comes back directly; otherwise a choice of id 7 sends WM_COMMAND
    // with 7 to hOwner and returns TRUE.
    int nId = Modal::RunPopupMenu(hMenu, x, y);
    if (nFlags & TPM_RETURNCMD) return nId;
    if (nId) SendMessage(hOwner, WM_COMMAND, MAKEWPARAM(nId, 0), 0);
    return nId ? TRUE : FALSE;
}

void AttachMenuBar(HWND hWnd, QWidget* pOuter, HMENU hMenu)
{
    auto* pMain = qobject_cast<QMainWindow*>(pOuter);
    if (!pMain) return;
    QMenuBar* pBar = pMain->menuBar();
    // The bar receives the same actions as the menu rather than copies, so later checks and
    // enables on hMenu show on the bar.
    const QList<QAction*> vItems = hMenu->actions();
    for (int nPos = 0; nPos < vItems.size(); ++nPos) {
        pBar->addAction(vItems[nPos]);
        // The owner brings the items up to date before the menu shows; a
        // handle does not fit the word parameter, the position tells the menu.
        if (QMenu* pPopup = vItems[nPos]->menu())
            QObject::connect(pPopup, &QMenu::aboutToShow,
                             [hWnd, nPos] { SendMessage(hWnd, WM_INITMENUPOPUP, 0, MAKELPARAM(nPos, 0)); });
    }
    // Popup titles also trigger; only actions without a menu are commands.
    QObject::connect(pBar, &QMenuBar::triggered, [hWnd](QAction* pAction) {
        if (!pAction->menu()) SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(pAction->data().toUInt(), 0), 0);
    });
}
