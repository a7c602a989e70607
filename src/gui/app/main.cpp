#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/CommandLine.h"
#include "app/CModelApp.h"

namespace {

constexpr int kExitNoDisplay = 1;
constexpr int kExitUsage = 64;

// Checked before the window system starts, so these need no display.
void PrintHelp()
{
    std::printf(
        "Usage: corvane [MODEL.crv]\n"
        "Opens the block-diagram controller designer and simulator, with MODEL.crv when given.\n"
        "\n"
        "Options:\n"
        "  -h, --help     print this text and exit\n"
        "  --version      print the version and exit\n"
        "\n"
        "A block script's include \"NAME\" is looked for in the folder of the model file, then\n"
        "$XDG_DATA_HOME/corvane/Library (~/.local/share/corvane/Library when XDG_DATA_HOME is unset or\n"
        "not absolute), then the program's Library folder, then the current folder.\n"
        "\n"
        "Exit status:\n"
        "  0    the program ended normally, or --help or --version\n"
        "  1    no display could be opened (DISPLAY or QT_QPA_PLATFORM)\n"
        "  64   wrong command line\n");
}

bool IsOption(const char* pArg) { return pArg[0] == '-' && pArg[1] != '\0'; }

// Returns the exit status when the command line is all the program does, or
// -1 when the window opens.
int HandleCommandLine(int argc, char** argv)
{
    int nFiles = 0;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintHelp();
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("corvane R%s\n", CORVANE_VERSION);
            return 0;
        }
        if (IsOption(argv[i])) {
            std::fprintf(stderr, "corvane: unknown option '%s' (see corvane --help)\n", argv[i]);
            return kExitUsage;
        }
        nFiles++;
    }
    if (nFiles > 1) {
        std::fprintf(stderr, "corvane: only one model file can be opened at a time (see corvane --help)\n");
        return kExitUsage;
    }
    return -1;
}

std::string DisplayTried()
{
    const char* pDisplay = std::getenv("DISPLAY");
    std::string sTried = pDisplay && *pDisplay ? "'" + std::string(pDisplay) + "'" : "(DISPLAY is not set)";
    const char* pPlatform = std::getenv("QT_QPA_PLATFORM");
    if (pPlatform && *pPlatform) sTried += " with QT_QPA_PLATFORM '" + std::string(pPlatform) + "'";
    return sTried;
}

// Called from inside the window system's start, which cannot be left in
// order: the process ends here, without running anyone's destructors.
[[noreturn]] void ExitWithoutDisplay()
{
    std::fprintf(stderr, "corvane: cannot open the display %s; set DISPLAY or QT_QPA_PLATFORM\n",
                 DisplayTried().c_str());
    std::fflush(stderr);
    std::_Exit(kExitNoDisplay);
}

}  // namespace

int main(int argc, char** argv)
{
    const int nStatus = HandleCommandLine(argc, argv);
    if (nStatus >= 0) return nStatus;
    // A save past the file-size limit (ulimit -f) fails like any write and
    // keeps the old file, instead of ending the program with unsaved work.
    std::signal(SIGXFSZ, SIG_IGN);
    InitWindowSystem(argc, argv, ExitWithoutDisplay);
    return theApp.Run();
}
