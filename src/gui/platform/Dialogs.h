// Modal dialogs from the program's templates, message boxes, the open and
// save dialogs and the shell's open action. All pass the modal seam.
#pragma once

#include <string>

#include "platform/WindowTypes.h"

// Runs dialog template nId modally: pfnDlgProc gets WM_INITDIALOG (lParam =
// lInitParam), then WM_COMMAND and WM_CLOSE; returns EndDialog's result.
long DialogBoxParam(HINSTANCE hInstance, unsigned nId, HWND hParent, WNDPROC pfnDlgProc, LPARAM lInitParam);
BOOL EndDialog(HWND hDlg, long nResult);
HWND GetDlgItem(HWND hDlg, int nId);
BOOL SetDlgItemText(HWND hDlg, int nId, const char* pText);
std::string GetDlgItemText(HWND hDlg, int nId);
// The item's text read as a decimal number; 0 and *pOk false when it is none.
unsigned GetDlgItemInt(HWND hDlg, int nId, BOOL* pOk, BOOL bSigned);
// Drop-down lists.
int ComboBox_AddString(HWND hCombo, const char* pText);
int ComboBox_SetCurSel(HWND hCombo, int nIndex);
int ComboBox_GetCurSel(HWND hCombo);
// Pixels of dialog units of the templates' 8-point font.
int DialogUnitsToPixelsX(int nUnits);
int DialogUnitsToPixelsY(int nUnits);

// Returns IDOK or IDCANCEL. Callable from any thread.
int MessageBox(HWND hOwner, const char* pText, const char* pCaption, UINT nType);

// A filter is a list of description and pattern pairs, each ended by '\0',
// the whole list by a second '\0'.
struct OPENFILENAME {
    HWND hwndOwner = nullptr;
    const char* lpstrFilter = nullptr;
    unsigned nFilterIndex = 0;
    char* lpstrFile = nullptr;
    unsigned nMaxFile = 0;
    const char* lpstrDefExt = nullptr;
    UINT Flags = 0;
};
BOOL GetOpenFileName(OPENFILENAME* pOfn);
BOOL GetSaveFileName(OPENFILENAME* pOfn);
// The open or save dialog with a path buffer of its own, proposing sPath
// unless it is empty; false on cancel.
bool AskFilePath(bool bSave, HWND hOwner, const char* pFilter, const char* pDefExt, UINT nFlags, std::string& sPath);

// Opens a web address ("open" verb) in the system's browser, or an absolute
// path with the desktop's handler of its type; FALSE when nothing takes it.
BOOL ShellExecute(HWND hWnd, const char* pVerb, const char* pFile, const char* pParameters, const char* pDirectory,
                  int nShowCmd);
