#include "platform/CommandLine.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace {

void (*g_pfnNoDisplay)() = nullptr;
QStringList* g_pStartMessages = nullptr;

// The window system ends the process with a fatal message when no platform
// can open its display; what it says before that only explains the fatal one.
void StartMessageHandler(QtMsgType nType, const QMessageLogContext& context, const QString& sText)
{
    if (nType == QtFatalMsg) g_pfnNoDisplay();
    g_pStartMessages->append(qFormatLogMessage(nType, context, sText));
}

std::vector<std::string>& Args()
{
    static std::vector<std::string> vArgs;
    return vArgs;
}

}  // namespace

void InitWindowSystem(int& argc, char** argv, void (*pfnNoDisplay)())
{
    QStringList vMessages;
    g_pfnNoDisplay = pfnNoDisplay;
    g_pStartMessages = &vMessages;
    const QtMessageHandler pfnBefore = qInstallMessageHandler(StartMessageHandler);
    // Lives until the process ends, as the window system does.
    new QApplication(argc, argv);
    qInstallMessageHandler(pfnBefore);
    g_pStartMessages = nullptr;
    // A start that went well says what it had to say after all.
    for (const QString& sMessage : vMessages) std::fprintf(stderr, "%s\n", qPrintable(sMessage));
    LoadToolkitTranslations();
    Args().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

const std::vector<std::string>& GetCommandLineArgs()
{
    return Args();
}

void SetCommandLineArgs(const std::vector<std::string>& vArgs)
{
    Args() = vArgs;
}

bool LoadToolkitTranslations()
{
    static QTranslator* pTranslator = nullptr;
    if (pTranslator) return true;
    auto* pLoaded = new QTranslator(qApp);
    if (!pLoaded->load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete pLoaded;
        return false;
    }
    QCoreApplication::installTranslator(pLoaded);
    pTranslator = pLoaded;
    return true;
}
