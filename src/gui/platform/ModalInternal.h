// The modal seam as the window services call it.
#pragma once

#include <string>

#include "platform/Modal.h"

class QMenu;
class QDialog;
class QPrinter;

namespace Modal {

int RunMessageBox(HWND hOwner, const std::string& sText, const std::string& sCaption, UINT nType);
// Returns false on cancel. sPath proposes a file and then holds the chosen
// path; nFilter, counted from 0, the filter shown first and then the one
// chosen.
bool RunFileDialog(bool bSave, HWND hOwner, const std::string& sFilter, const std::string& sDefExt,
                   bool bMustExist, std::string& sPath, int& nFilter);
// Runs the system's print dialog for the printer; false on cancel.
bool RunPrintDialog(QPrinter* pPrinter, HWND hOwner, const std::string& sJob);
// The chosen item's command id, 0 when none was chosen.
int RunPopupMenu(QMenu* pMenu, int x, int y);
// Runs an initialised dialog until it ends; returns its result.
int RunDialog(QDialog* pDialog, HWND hDlg, const std::string& sCaption, const std::function<bool()>& fnEnded);
// False when nothing on the desktop takes the address or file.
bool OpenUrl(const std::string& sUrl);

}  // namespace Modal
