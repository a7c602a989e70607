#include "platform/CommandLine.h"

#include <QApplication>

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
