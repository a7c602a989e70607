// Controls: toolbar, rebar, status bar, report list, edit and rich text.
#pragma once

#include <string>

#include "platform/WindowTypes.h"

// Toolbar of buttons cut from an image strip; a button sends WM_COMMAND with
// its id to the toolbar's parent, as a menu item does.
HWND CreateToolbarEx(HWND hParent, UINT nStyle, UINT nId, int nBitmaps, HINSTANCE hInstance, HBITMAP hBitmap,
                     const TBBUTTON* pButtons, int nButtons, int dxButton, int dyButton, int dxBitmap, int dyBitmap,
                     UINT nButtonStructSize);
BOOL Toolbar_GetMaxSize(HWND hToolbar, SIZE* pSize);
int Toolbar_GetImageCount(HWND hToolbar);
int Toolbar_ButtonCount(HWND hToolbar);
BOOL Toolbar_GetButton(HWND hToolbar, int nIndex, TBBUTTON* pButton);
// Presses a button as the user would.
BOOL Toolbar_Click(HWND hToolbar, int nIndex);

// Rebar: one band holding a child; sized to the parent on WM_SIZE.
BOOL Rebar_InsertBand(HWND hRebar, HWND hChild, int cxMinChild, int cyMinChild, BOOL bGripperAlways);

// Status bar along the parent's bottom on WM_SIZE: part 0 takes the width,
// parts 2 and 1 on its right, in that order, only what their texts need.
HWND CreateStatusWindow(UINT nStyle, const char* pText, HWND hParent, UINT nId);
BOOL StatusBar_SetText(HWND hStatus, int nPart, const char* pText);
std::string StatusBar_GetText(HWND hStatus, int nPart);

// Report list. A double-click on a row sends its parent WM_NOTIFY with an
// NMITEMACTIVATE of code NM_DBLCLK.
void ListView_SetExtendedListViewStyle(HWND hList, UINT nExStyle);
int ListView_InsertColumn(HWND hList, int nCol, const char* pText, int nWidth, int nFormat);
BOOL ListView_SetColumnWidth(HWND hList, int nCol, int nWidth);
int ListView_GetColumnWidth(HWND hList, int nCol);
int ListView_InsertItem(HWND hList, int nRow, const char* pText);
BOOL ListView_SetItemText(HWND hList, int nRow, int nCol, const char* pText);
std::string ListView_GetItemText(HWND hList, int nRow, int nCol);
int ListView_GetItemCount(HWND hList);
BOOL ListView_DeleteAllItems(HWND hList);

// Edit controls, plain and rich: cut, copy, paste and clear are WM_CUT,
// WM_COPY, WM_PASTE and WM_CLEAR sent to the control; undo and redo EM_UNDO
// and EM_REDO, which EM_CANUNDO and EM_CANREDO say are possible; EM_SETSEL
// selects from wParam to lParam, -1 meaning the end of the text.
// The events the control reports to its parent: EN_CHANGE (rich text only),
// EN_MSGFILTER for key and mouse presses, which a non-zero answer swallows,
// and EN_SELCHANGE (rich text only) with a SELCHANGE when the caret or the
// selection moved. EM_SCROLLCARET scrolls the caret into view.
void Edit_SetEventMask(HWND hEdit, UINT nMask);

// Rich text. Positions count characters, a line break as one; nEnd -1 means
// the end of the text.
void RichEdit_SetTabStops(HWND hEdit, int nDialogUnits);
void RichEdit_SetMargins(HWND hEdit, int nLeft, int nRight);
// Numbers the lines in a margin left of the text.
void RichEdit_ShowLineNumbers(HWND hEdit, BOOL bShow);
void RichEdit_GetSel(HWND hEdit, int* pStart, int* pEnd);
void RichEdit_SetSel(HWND hEdit, int nStart, int nEnd);
// Colours the range; formatting is no change of the text.
void RichEdit_SetColor(HWND hEdit, int nStart, int nEnd, COLORREF crRgb);
COLORREF RichEdit_GetColor(HWND hEdit, int nPos);
// First whole-word, case-sensitive match of pWord at or after nStart that ends
// by nEnd; -1 if none.
int RichEdit_FindWord(HWND hEdit, int nStart, int nEnd, const char* pWord);
int RichEdit_LineFromChar(HWND hEdit, int nPos);
int RichEdit_LineIndex(HWND hEdit, int nLine);
int RichEdit_LineLength(HWND hEdit, int nPos);

// RGB as the rich-text control takes it.
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
