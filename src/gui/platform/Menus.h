// Menus and popup menus built from the program's menu resources.
#pragma once

#include <string>

#include "platform/WindowTypes.h"

HMENU LoadMenu(HINSTANCE hInstance, unsigned nId);
HMENU GetSubMenu(HMENU hMenu, int nPos);
BOOL DestroyMenu(HMENU hMenu);
// Positions count separators too.
int GetMenuItemCount(HMENU hMenu);
// The command id at nPos; -1 for a popup, 0 for a separator.
int GetMenuItemID(HMENU hMenu, int nPos);
std::string GetMenuString(HMENU hMenu, int nPos);
BOOL IsMenuItemEnabled(HMENU hMenu, int nPos);
BOOL IsMenuItemChecked(HMENU hMenu, int nPos);
// The item of command nId, in hMenu or its popups, enabled or greyed as
// nEnable says (MF_BYCOMMAND with MF_ENABLED or MF_GRAYED); -1 when there is
// none.
int EnableMenuItem(HMENU hMenu, UINT nId, UINT nEnable);
// The same for a check mark (MF_CHECKED or MF_UNCHECKED); the item shows
// one only from its first check on.
int CheckMenuItem(HMENU hMenu, UINT nId, UINT nCheck);
// The chosen item arrives at hOwner as WM_COMMAND, or is returned with
// TPM_RETURNCMD; 0 when nothing was chosen.
int TrackPopupMenu(HMENU hMenu, UINT nFlags, int x, int y, int nReserved, HWND hOwner, const RECT* pRect);
