/*
 * Builds modal dialogs from the program's templates as Qt widgets and runs them in the Win32
 * manner. Each dialog and each control is registered as a handle with a WindowInfo. Push buttons,
 * Escape and the close box become WM_COMMAND or WM_CLOSE for the dialog procedure, and EndDialog
 * sets a flag that the modal loop of DialogBoxParam polls. The open and save dialogs take a
 * Win32-style filter list, show it as a Qt filter string, and write the chosen path back into the
 * caller's buffer, adding an extension when the name has none. Message boxes and the shell's open
 * action go through the modal seam too.
 */
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>
#include <functional>

#include "platform/Dialogs.h"
#include "platform/ModalInternal.h"
#include "platform/ResourceTables.h"
#include "platform/WindowInternal.h"

namespace {

// Dialog base units of an 8-point dialog font at 96 dots per inch.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;

// A QDialog whose close paths go to the dialog procedure instead of closing the window directly.
class DialogWidget : public QDialog {
public:
    // Set only by EndDialog; the predicate that DialogBoxParam hands to Modal::RunDialog reads it
    // to learn that the procedure ended the dialog.
    bool m_bEnded = false;

protected:
    // Escape is the cancel command and the close box a WM_CLOSE: the
    // dialog's procedure decides whether either ends it.
    void reject() override { SendMessage(this, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); }
    void closeEvent(QCloseEvent* pEvent) override
    {
        // Ignoring the event keeps the window open, so whether it closes is up to the procedure's
        // answer to WM_CLOSE.
        pEvent->ignore();
        SendMessage(this, WM_CLOSE, 0, 0);
    }
};

QRect DialogRect(int x, int y, int cx, int cy)
{
    // Each value is converted on its own axis: x 10 and cy 14 give 10 * 6 / 4 = 15 and 14 * 13 / 8
    // = 22 pixels, the division truncating.
    return QRect(DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(cx), DialogUnitsToPixelsY(cy));
}

QWidget* MakeControl(const DialogControlRes& res, HWND hDlg)
{
    QString sText = QString::fromUtf8(res.pText);
    switch (res.nKind) {
    case DialogControlKind::GroupBox: return new QGroupBox(sText);
    case DialogControlKind::Label: return new QLabel(sText);
    case DialogControlKind::LabelRight: {
        auto* pLabel = new QLabel(sText);
        pLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
        return pLabel;
    }
    case DialogControlKind::DropList: return new QComboBox;
    case DialogControlKind::Edit: return nullptr;  // made by the edit control's own factory
    case DialogControlKind::PushButton:
    case DialogControlKind::DefPushButton: {
        auto* pButton = new QPushButton(sText);
        pButton->setDefault(res.nKind == DialogControlKind::DefPushButton);
        // Without this, a focused push button would take Enter as the default; only the template's
        // DefPushButton does.
        pButton->setAutoDefault(false);
        int nId = res.nId;
        // The button itself goes in lParam, as a control handle does in WM_COMMAND, with
        // notification code 0.
        QObject::connect(pButton, &QPushButton::clicked, [hDlg, nId, pButton] {
            SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(nId, 0), reinterpret_cast<LPARAM>(pButton));
        });
        return pButton;
    }
    }
    return nullptr;
}

// Edit controls come from CreateControl under the class EDIT. Every other kind is made here and
// registered under the class STATIC with ControlProc and the template's id, which is what
// GetDlgItem matches on.
void AddControl(const DialogControlRes& res, HWND hDlg)
{
    QRect rc = DialogRect(res.x, res.y, res.cx, res.cy);
    if (res.nKind == DialogControlKind::Edit) {
        HWND hEdit = CreateControl("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | res.nStyle, 0, hDlg, res.nId);
        hEdit->setGeometry(rc);
        return;
    }
    QWidget* pControl = MakeControl(res, hDlg);
    WindowInfo info;
    info.pfnProc = ControlProc;
    info.pOuter = pControl;
    info.sClass = "STATIC";
    info.nId = res.nId;
    pControl->setParent(hDlg);
    RegisterHandle(pControl, info);
    // A drop-down list's height is that of its opened list; the box is one line.
    if (res.nKind == DialogControlKind::DropList) rc.setHeight(pControl->sizeHint().height());
    pControl->setGeometry(rc);
    // Lowering the group box puts it beneath controls placed before it in the template, so its
    // frame does not hide them.
    if (res.nKind == DialogControlKind::GroupBox) pControl->lower();
}

DialogWidget* BuildDialog(const DialogRes& res, HWND hParent, WNDPROC pfnDlgProc)
{
    auto* pDialog = new DialogWidget;
    // With Qt::Dialog the widget stays a window of its own while it is owned by the parent's
    // top-level window.
    if (hParent) pDialog->setParent(hParent->window(), Qt::Dialog);
    pDialog->setWindowTitle(QString::fromUtf8(res.pCaption));
    QFont font(QString::fromUtf8(res.pFont));
    font.setFamilies({"Tahoma", QString::fromUtf8(res.pFont), "WenQuanYi Micro Hei"});
    // Points become pixels at 96 dpi, rounded by adding half of 72: the usual 8 points give (768 +
    // 36) / 72 = 11.
    font.setPixelSize((res.nPoints * 96 + 36) / 72);
    pDialog->setFont(font);
    pDialog->setFixedSize(DialogUnitsToPixelsX(res.cx), DialogUnitsToPixelsY(res.cy));
    WindowInfo info;
    info.pfnProc = pfnDlgProc;
    info.pOuter = pDialog;
    info.sClass = "#32770";
    RegisterHandle(pDialog, info);
    for (const DialogControlRes& control : res.vControls) AddControl(control, pDialog);
    return pDialog;
}

QComboBox* ComboOf(HWND hWnd)
{
    // nullptr for an unregistered handle or for a widget that is not a combo box.
    return FindWindowInfo(hWnd) ? qobject_cast<QComboBox*>(hWnd) : nullptr;
}

// Calls fnEach with each description and pattern of a filter list.
void ForEachFilter(const char* pFilter, const std::function<void(const std::string&, const std::string&)>& fnEach)
{
    // Each pair is two '\0'-ended strings. The loop stops at the empty name that ends the list,
    // and a null list never calls fnEach.
    for (const char* p = pFilter; p && *p;) {
        std::string sName(p);
        p += sName.size() + 1;
        std::string sPattern(p);
        p += sPattern.size() + 1;
        fnEach(sName, sPattern);
    }
}

// "Name(*.ext)\0*.ext\0Other\0*.o\0\0" -> "Name(*.ext);;Other (*.o)": a name that
// already ends with its pattern in brackets is shown as it is.
std::string QtFilter(const char* pFilter)
{
    std::string sFilter;
    ForEachFilter(pFilter, [&sFilter](const std::string& sName, const std::string& sPattern) {
        if (!sFilter.empty()) sFilter += ";;";
        // Qt separates filters with ';;' and reads the bracketed part as the patterns: name Text
        // and pattern *.txt give 'Text (*.txt)'.
        const std::string sBracketed = "(" + sPattern + ")";
        const bool bShown = sName.size() >= sBracketed.size() &&
                            sName.compare(sName.size() - sBracketed.size(), sBracketed.size(), sBracketed) == 0;
        sFilter += bShown ? sName : sName + " " + sBracketed;
    });
    return sFilter;
}

// The extension a name without one gets: the chosen filter's, when it is a
// single "*.ext", otherwise the default one.
std::string ExtensionToAdd(const OPENFILENAME& ofn, int nFilter)
{
    std::string sExt;
    int nAt = 0;
    ForEachFilter(ofn.lpstrFilter, [&](const std::string&, const std::string& sPattern) {
        // '*.txt' counts as single and gives '.txt'; '*.txt;*.log' and '*.*' do not, since another
        // '*' or ';' follows the first character.
        const bool bSingle = sPattern.compare(0, 2, "*.") == 0 && sPattern.find_first_of("*;", 1) == std::string::npos;
        // nAt counts every pair, so nFilter is zero-based here.
        if (nAt++ == nFilter && bSingle) sExt = sPattern.substr(1);
    });
    if (!sExt.empty()) return sExt;
    const std::string sDefExt = ofn.lpstrDefExt ? ofn.lpstrDefExt : "";
    // A default of 'txt' becomes '.txt'; '.txt' and an empty default are kept as they are.
    return sDefExt.empty() || sDefExt[0] == '.' ? sDefExt : "." + sDefExt;
}

// The buffer's text proposes a file; it holds the chosen one after.
BOOL RunFileDialog(bool bSave, OPENFILENAME* pOfn)
{
    if (!pOfn || !pOfn->lpstrFile || pOfn->nMaxFile == 0) return FALSE;
    // strnlen keeps the read inside nMaxFile when the buffer holds no terminator.
    std::string sPath(pOfn->lpstrFile, strnlen(pOfn->lpstrFile, pOfn->nMaxFile));
    // nFilterIndex counts from 1; a value of 0 picks the first filter.
    int nFilter = pOfn->nFilterIndex > 0 ? static_cast<int>(pOfn->nFilterIndex) - 1 : 0;
    const std::string sDefExt = pOfn->lpstrDefExt ? pOfn->lpstrDefExt : "";
    if (!Modal::RunFileDialog(bSave, pOfn->hwndOwner, QtFilter(pOfn->lpstrFilter), sDefExt,
                              pOfn->Flags & OFN_FILEMUSTEXIST, sPath, nFilter))
        return FALSE;
    // nFilter is read back as the chosen filter and stored one-based again.
    pOfn->nFilterIndex = static_cast<unsigned>(nFilter) + 1;
    const std::string sExt = ExtensionToAdd(*pOfn, nFilter);
    std::string::size_type nSlash = sPath.rfind('/');
    // Only the last path component is searched for a dot. '/home/a.b/notes' with filter '*.txt'
    // becomes '/home/a.b/notes.txt', while 'notes.md' keeps its name.
    if (!sExt.empty() && sPath.find('.', nSlash == std::string::npos ? 0 : nSlash) == std::string::npos)
        sPath += sExt;
    // The path and its terminator must fit the buffer. When they do not, FALSE is returned and the
    // buffer keeps its old text.
    if (sPath.size() >= pOfn->nMaxFile) return FALSE;
    sPath.copy(pOfn->lpstrFile, sPath.size());
    pOfn->lpstrFile[sPath.size()] = '\0';
    return TRUE;
}

}  // namespace

int DialogUnitsToPixelsX(int nUnits)
{
    // Four horizontal dialog units make one base unit: 200 units give 200 * 6 / 4 = 300 pixels.
    return nUnits * kBaseUnitX / 4;
}

int DialogUnitsToPixelsY(int nUnits)
{
    // Eight vertical dialog units make one base unit: 100 units give 1300 / 8 = 162 pixels,
    // truncated.
    return nUnits * kBaseUnitY / 8;
}

// Returns -1 without a template or a procedure. WM_INITDIALOG is sent before the modal loop, so
// the procedure can fill its controls first. The dialog is destroyed once the loop returns,
// whatever the result.
long DialogBoxParam(HINSTANCE, unsigned nId, HWND hParent, WNDPROC pfnDlgProc, LPARAM lInitParam)
{
    const DialogRes* pRes = FindDialogRes(nId);
    if (!pRes || !pfnDlgProc) return -1;
    DialogWidget* pDialog = BuildDialog(*pRes, hParent, pfnDlgProc);
    SendMessage(pDialog, WM_INITDIALOG, 0, lInitParam);
    long nResult = Modal::RunDialog(pDialog, pDialog, pRes->pCaption, [pDialog] { return pDialog->m_bEnded; });
    DestroyWindow(pDialog);
    return nResult;
}

BOOL EndDialog(HWND hDlg, long nResult)
{
    // The dynamic_cast accepts only dialogs built by BuildDialog; any other registered window
    // gives FALSE.
    auto* pDialog = FindWindowInfo(hDlg) ? dynamic_cast<DialogWidget*>(hDlg) : nullptr;
    if (!pDialog) return FALSE;
    // The flag is set before done() so that the modal loop's predicate sees the end.
    pDialog->m_bEnded = true;
    pDialog->done(static_cast<int>(nResult));
    return TRUE;
}

HWND GetDlgItem(HWND hDlg, int nId)
{
    if (!FindWindowInfo(hDlg)) return nullptr;
    // Only direct children are searched, which is where AddControl puts controls. With a duplicate
    // id, the first child found wins.
    for (QWidget* pChild : hDlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        WindowInfo* pInfo = FindWindowInfo(pChild);
        if (pInfo && pInfo->nId == nId) return pChild;
    }
    return nullptr;
}

BOOL SetDlgItemText(HWND hDlg, int nId, const char* pText)
{
    return SetWindowText(GetDlgItem(hDlg, nId), pText);
}

std::string GetDlgItemText(HWND hDlg, int nId)
{
    return GetWindowTextString(GetDlgItem(hDlg, nId));
}

unsigned GetDlgItemInt(HWND hDlg, int nId, BOOL* pOk, BOOL bSigned)
{
    bool bOk = false;
    // Surrounding blanks are trimmed, so ' 42 ' reads as 42, while '4x' or an empty text gives 0
    // with *pOk FALSE.
    QString sText = QString::fromStdString(GetDlgItemText(hDlg, nId)).trimmed();
    unsigned nValue = bSigned ? static_cast<unsigned>(sText.toInt(&bOk)) : sText.toUInt(&bOk);
    if (pOk) *pOk = bOk;
    return bOk ? nValue : 0;
}

int ComboBox_AddString(HWND hCombo, const char* pText)
{
    QComboBox* pCombo = ComboOf(hCombo);
    if (!pCombo) return -1;
    pCombo->addItem(QString::fromUtf8(pText ? pText : ""));
    // The new item is appended, so its index is the count less one.
    return pCombo->count() - 1;
}

int ComboBox_SetCurSel(HWND hCombo, int nIndex)
{
    QComboBox* pCombo = ComboOf(hCombo);
    // An index past the last item changes nothing and gives -1.
    if (!pCombo || nIndex >= pCombo->count()) return -1;
    pCombo->setCurrentIndex(nIndex);
    return nIndex;
}

int ComboBox_GetCurSel(HWND hCombo)
{
    QComboBox* pCombo = ComboOf(hCombo);
    return pCombo ? pCombo->currentIndex() : -1;
}

int MessageBox(HWND hOwner, const char* pText, const char* pCaption, UINT nType)
{
    // Off the UI thread, the call re-enters itself on the UI thread through CallOnUiThread, with
    // the answer widened to long on the way.
    if (!IsUiThread())
        return static_cast<int>(CallOnUiThread([=] { return static_cast<long>(MessageBox(hOwner, pText, pCaption, nType)); }));
    // Null texts are shown as empty ones.
    return Modal::RunMessageBox(hOwner, pText ? pText : "", pCaption ? pCaption : "", nType);
}

BOOL GetOpenFileName(OPENFILENAME* pOfn)
{
    return RunFileDialog(false, pOfn);
}

BOOL GetSaveFileName(OPENFILENAME* pOfn)
{
    return RunFileDialog(true, pOfn);
}

bool AskFilePath(bool bSave, HWND hOwner, const char* pFilter, const char* pDefExt, UINT nFlags, std::string& sPath)
{
    char szFile[260] = "";
    // A proposed path of 260 or more characters would not fit, so it is not proposed and the
    // buffer stays empty.
    if (sPath.size() < sizeof szFile) sPath.copy(szFile, sPath.size());
    OPENFILENAME ofn;
    ofn.hwndOwner = hOwner;
    ofn.lpstrFilter = pFilter;
    // Filter index 1 selects the first filter of the list.
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof szFile;
    ofn.lpstrDefExt = pDefExt;
    ofn.Flags = nFlags;
    if (!(bSave ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn))) return false;
    sPath = szFile;
    return true;
}

BOOL ShellExecute(HWND, const char* pVerb, const char* pFile, const char*, const char*, int)
{
    // A null verb counts as open; any other verb, or a null file, gives FALSE.
    if (!pFile || (pVerb && std::string(pVerb) != "open")) return FALSE;
    return Modal::OpenUrl(pFile) ? TRUE : FALSE;
}
