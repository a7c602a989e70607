// corvane-sim: runs block scripts and networks without any window.
#include <signal.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "Commands.h"
#include "InputFile.h"
#include "native/NativeCache.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: corvane-sim script FILE [--cycles N [--step S] [--set NAME=VALUE]... "
                 "[--print NAME]... [--timeout S]]\n"
                 "       corvane-sim info MODEL.crv\n"
                 "       corvane-sim check MODEL.crv [--includes]\n"
                 "       corvane-sim run MODEL.crv [--length S] [--step S] [--probe PATH]... [--csv FILE|-]\n"
                 "                       [--every N] [--timeout S] [--realtime SECONDS] [--quiet] [--native]\n"
                 "       corvane-sim generate MODEL.crv [-o FILE.c]\n"
                 "       corvane-sim target ADDR:PORT [--key FILE] status|write MODEL.crv [--stop]|verify MODEL.crv|\n"
                 "                          erase|start|stop|\n"
                 "                          monitor --probe PATH... [--every N] [--count N] [--csv FILE|-]\n"
                 "       corvane-sim --help\n");
    return kExitUsage;
}

bool IsHelp(const char* pArg)
{
    return std::strcmp(pArg, "--help") == 0 || std::strcmp(pArg, "-h") == 0 || std::strcmp(pArg, "help") == 0;
}

int RunCommand(int argc, char** argv)
{
    if (argc >= 2 && IsHelp(argv[1])) return PrintHelp();
    if (argc >= 3 && std::strcmp(argv[2], "--help") == 0) return PrintHelp();
    if (argc < 3) return Usage();
    struct Command {
        const char* pName;
        int (*pRun)(int, char**);
    };
    static const Command kCommands[] = {
        {"script", RunScriptCommand},
        {"info", RunInfoCommand},
        {"check", RunCheckCommand},
        {"run", RunRunCommand},
        {"generate", RunGenerateCommand},
        {"target", RunTargetCommand},
    };
    for (const Command& command : kCommands)
        if (std::strcmp(argv[1], command.pName) == 0) return command.pRun(argc - 2, argv + 2);
    return Usage();
}

// Whatever the command printed must have reached stdout.
int FlushStdout(int nStatus)
{
    if (nStatus == kExitOutputError || nStatus == kExitBrokenPipe) return nStatus;  // said already
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return nStatus;
    if (errno == EPIPE) return kExitBrokenPipe;
    std::fprintf(stderr, "corvane-sim: cannot write to stdout: %s\n", std::strerror(errno));
    return nStatus == kExitOk ? kExitOutputError : nStatus;
}

// The C compiler runs in a process group of its own, out of reach of the
// terminal's Ctrl+C: it ends here, then the process as the signal would end it.
void OnStopSignal(int nSignal)
{
    // The signal may be held until the handler returns (as under a sanitizer),
    // so the interrupted code gets its errno back.
    const int nError = errno;
    NativeCache::Abandon();
    signal(nSignal, SIG_DFL);
    raise(nSignal);
    errno = nError;
}

void HandleStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    for (int nSignal : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        // Ignored from the start, as in a background job, it stays ignored.
        if (sigaction(nSignal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaction(nSignal, &action, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // A closed pipe is a failed write like any other, seen where it happens.
    std::signal(SIGPIPE, SIG_IGN);
    // So is a file past the size limit (ulimit -f): the write fails with
    // EFBIG and the old file stays.
    std::signal(SIGXFSZ, SIG_IGN);
    HandleStopSignals();
    return FlushStdout(RunCommand(argc, argv));
}
