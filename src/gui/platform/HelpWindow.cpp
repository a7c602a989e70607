#include "platform/HelpWindow.h"

#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace {

// Gone once the user closes it or its owner goes.
QPointer<QTextBrowser> g_pHelpWindow;

// About 80 columns of the guide's text beside a screen of the program.
constexpr int kWidth = 760;
constexpr int kHeight = 720;

QTextBrowser* HelpWindow(HWND hOwner)
{
    if (g_pHelpWindow) return g_pHelpWindow;
    g_pHelpWindow = new QTextBrowser(hOwner ? hOwner->window() : nullptr);
    g_pHelpWindow->setWindowFlag(Qt::Window);
    g_pHelpWindow->setAttribute(Qt::WA_DeleteOnClose);
    g_pHelpWindow->setOpenExternalLinks(true);
    g_pHelpWindow->resize(kWidth, kHeight);
    return g_pHelpWindow;
}

}  // namespace

BOOL ShowHelpWindow(HWND hOwner, const char* pPath, const char* pTitle)
{
    const QString sPath = QString::fromUtf8(pPath);
    // The browser shows a file it cannot read as an empty page.
    if (!QFile(sPath).open(QIODevice::ReadOnly)) return FALSE;
    QTextBrowser* pWindow = HelpWindow(hOwner);
    pWindow->setWindowTitle(QString::fromUtf8(pTitle));
    pWindow->setSource(QUrl::fromLocalFile(sPath));
    pWindow->show();
    pWindow->raise();
    pWindow->activateWindow();
    return TRUE;
}
