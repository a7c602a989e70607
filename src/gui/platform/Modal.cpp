/*
 * Runs message boxes, file dialogs, popup menus, dialogs and URL opening, either through Qt or,
 * once Script() is called, from a queue of scripted answers without showing anything. Every call
 * first goes through Scripted, which logs what would be shown and takes the next queued answer. A
 * test calls Script, pushes answers in the order the program will ask, runs the program, then
 * reads Log and Unanswered, and ends with Reset. The state is global and shared by every caller.
 */
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <deque>
#include <iterator>

#include "platform/ModalInternal.h"
#include "platform/WindowInternal.h"

namespace Modal {

namespace {

bool g_bScripted = false;
// Answers are taken from the front, first pushed first used.
std::deque<Answer> g_answers;
std::vector<Shown> g_log;
// How many scripted prompts found the queue empty and got a default Answer.
int g_nUnanswered = 0;

// Logs what is shown; true with the next answer when a script is running.
bool Scripted(const Shown& shown, Answer& answer)
{
    if (!g_bScripted) return false;
    g_log.push_back(shown);
    if (g_answers.empty()) {
        ++g_nUnanswered;
        // A default Answer has a zero result and empty path, so each caller falls back to its own
        // "nothing chosen" value.
        answer = Answer{};
    } else {
        answer = g_answers.front();
        g_answers.pop_front();
    }
    return true;
}

QMessageBox::Icon IconOf(UINT nType)
{
    // Only the icon bits take part; any other value gives no icon.
    switch (nType & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

std::vector<std::string> ItemTexts(QMenu* pMenu)
{
    std::vector<std::string> vItems;
    for (QAction* pAction : pMenu->actions())
        vItems.push_back(pAction->isSeparator() ? "-" : pAction->text().toStdString());
    return vItems;
}

}  // namespace

void Script()
{
    g_bScripted = true;
}

void Push(const Answer& answer)
{
    g_answers.push_back(answer);
}

const std::vector<Shown>& Log()
{
    return g_log;
}

int Unanswered()
{
    return g_nUnanswered;
}

// Turns scripting off and drops queued answers, the log and the count.
void Reset()
{
    g_bScripted = false;
    g_answers.clear();
    g_log.clear();
    g_nUnanswered = 0;
}

namespace {

// Pairs a Qt button with the label it shows and the result it returns.
struct BoxButton {
    QMessageBox::StandardButton nButton;
    const char* pText;
    int nResult;
};

const BoxButton kOkButtons[] = {{QMessageBox::Ok, "OK", IDOK}};
const BoxButton kOkCancelButtons[] = {{QMessageBox::Ok, "OK", IDOK}, {QMessageBox::Cancel, "Cancel", IDCANCEL}};
const BoxButton kYesNoButtons[] = {{QMessageBox::Yes, "是", IDYES}, {QMessageBox::No, "否", IDNO}};
const BoxButton kYesNoCancelButtons[] = {{QMessageBox::Yes, "是", IDYES},
                                         {QMessageBox::No, "否", IDNO},
                                         {QMessageBox::Cancel, "取消", IDCANCEL}};

std::vector<BoxButton> ButtonsOf(UINT nType)
{
    // Only the low four bits choose the buttons; any set not listed gets OK alone.
    switch (nType & 0xF) {
    case MB_OKCANCEL: return {std::begin(kOkCancelButtons), std::end(kOkCancelButtons)};
    case MB_YESNOCANCEL: return {std::begin(kYesNoCancelButtons), std::end(kYesNoCancelButtons)};
    case MB_YESNO: return {std::begin(kYesNoButtons), std::end(kYesNoButtons)};
    default: return {std::begin(kOkButtons), std::end(kOkButtons)};
    }
}

}  // namespace

// Closing a box answers with its last button: cancel where there is one,
// otherwise no or OK.
int RunMessageBox(HWND hOwner, const std::string& sText, const std::string& sCaption, UINT nType)
{
    const std::vector<BoxButton> vButtons = ButtonsOf(nType);
    // The last button of each set is what a closed box returns, e.g. IDCANCEL for MB_YESNOCANCEL
    // and IDNO for MB_YESNO.
    const int nDefault = vButtons.back().nResult;
    Answer answer;
    if (Scripted({Kind::MessageBox, sText, sCaption, nType, {}}, answer))
        return answer.nResult ? answer.nResult : nDefault;
    QMessageBox box(IconOf(nType), QString::fromUtf8(sCaption.c_str()), QString::fromUtf8(sText.c_str()),
                    QMessageBox::NoButton, hOwner ? hOwner->window() : nullptr);
    for (const BoxButton& button : vButtons)
        box.addButton(button.nButton)->setText(QString::fromUtf8(button.pText));
    const int nChosen = box.exec();
    for (const BoxButton& button : vButtons)
        if (nChosen == button.nButton) return button.nResult;
    // Closing the box may return a value matching no button, which then gives the default.
    return nDefault;
}

bool RunFileDialog(bool bSave, HWND hOwner, const std::string& sFilter, const std::string& sDefExt, bool bMustExist,
                   std::string& sPath)
{
    Answer answer;
    // The log records the filter as the text and the default extension as the caption.
    if (Scripted({bSave ? Kind::SaveFile : Kind::OpenFile, sFilter, sDefExt, 0, {}}, answer)) {
        sPath = answer.sPath;
        // A scripted empty path counts as a cancelled dialog.
        return !sPath.empty();
    }
    QWidget* pParent = hOwner ? hOwner->window() : nullptr;
    QString sFilterQt = QString::fromUtf8(sFilter.c_str());
    QString sChosen;
    if (bSave) {
        sChosen = QFileDialog::getSaveFileName(pParent, QString(), QString(), sFilterQt);
    } else {
        QFileDialog dialog(pParent, QString(), QString(), sFilterQt);
        dialog.setFileMode(bMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            sChosen = dialog.selectedFiles().first();
    }
    // An empty string from a cancelled dialog makes the call return false.
    sPath = sChosen.toStdString();
    return !sPath.empty();
}

int RunPopupMenu(QMenu* pMenu, int x, int y)
{
    Answer answer;
    // The log records the menu's title and item texts; a scripted result is the chosen command id,
    // 0 for none.
    if (Scripted({Kind::PopupMenu, "", pMenu->title().toStdString(), 0, ItemTexts(pMenu)}, answer))
        return answer.nResult;
    QAction* pChosen = pMenu->exec(QPoint(x, y));
    return pChosen ? pChosen->data().toInt() : 0;
}

// fnEnded tells whether the dialog has already ended, in which case its stored result is returned
// without running it. When scripted, fnAct plays the user on hDlg, and a dialog it leaves open
// gives IDCANCEL.
int RunDialog(QDialog* pDialog, HWND hDlg, const std::string& sCaption, const std::function<bool()>& fnEnded)
{
    Answer answer;
    if (Scripted({Kind::Dialog, "", sCaption, 0, {}}, answer)) {
        if (answer.fnAct) answer.fnAct(hDlg);
        return fnEnded() ? pDialog->result() : IDCANCEL;
    }
    return fnEnded() ? pDialog->result() : pDialog->exec();
}

// A path goes to the desktop's handler of its file type, an address to the browser.
bool OpenUrl(const std::string& sUrl)
{
    Answer answer;
    // Any nonzero scripted result counts as opened.
    if (Scripted({Kind::OpenUrl, sUrl, "", 0, {}}, answer)) return answer.nResult != 0;
    const QString sText = QString::fromUtf8(sUrl.c_str());
    // Text starting with '/' is taken as a local file path; anything else is parsed as a URL.
    return QDesktopServices::openUrl(sText.startsWith('/') ? QUrl::fromLocalFile(sText) : QUrl(sText));
}

}  // namespace Modal
