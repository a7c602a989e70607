#include "platform/CommandLine.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

std::vector<std::string>& Args()
{
    static std::vector<std::string> vArgs;
    return vArgs;
}

}  // namespace

void InitWindowSystem(int& argc, char** argv)
{
    // Lives until the process ends, as the window system does.
    new QApplication(argc, argv);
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
