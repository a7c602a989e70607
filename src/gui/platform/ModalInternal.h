// The modal seam as the window services call it.
#pragma once

#include <string>

#include "platform/Modal.h"

class QMenu;
class QDialog;

namespace Modal {

int RunMessageBox(HWND hOwner, const std::string& sText, const std::string& sCaption, UINT nType);
// Returns false on cancel; sPath holds the chosen path.
bool RunFileDialog(bool bSave, HWND hOwner, const std::string& sFilter, const std::string& sDefExt,
                   bool bMustExist, std::string& sPath);
// The chosen item's command id, 0 when none was chosen.
int RunPopupMenu(QMenu* pMenu, int x, int y);
// Runs an initialised dialog until it ends; returns its result.
int RunDialog(QDialog* pDialog, HWND hDlg, const std::string& sCaption, const std::function<bool()>& fnEnded);
// False when nothing on the desktop takes the address or file.
bool OpenUrl(const std::string& sUrl);

}  // namespace Modal
