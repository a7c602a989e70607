// corvane-sim: runs block scripts and networks without any window.
#include <cstdio>
#include <cstring>

#include "Commands.h"
#include "InputFile.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: corvane-sim script FILE [--cycles N [--step S] [--set NAME=VALUE]... "
                 "[--print NAME]... [--timeout S]]\n"
                 "       corvane-sim info MODEL.crv\n"
                 "       corvane-sim check MODEL.crv\n"
                 "       corvane-sim run MODEL.crv [--length S] [--step S] [--probe PATH]... [--csv FILE|-]\n"
                 "                       [--every N] [--timeout S] [--realtime SECONDS]\n"
                 "Scripts are read up to %zu MiB, model files up to %zu MiB. --timeout counts from the start,\n"
                 "reading and compiling included.\n",
                 kMaxScriptBytes >> 20, kMaxModelBytes >> 20);
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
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
    };
    for (const Command& command : kCommands)
        if (std::strcmp(argv[1], command.pName) == 0) return command.pRun(argc - 2, argv + 2);
    return Usage();
}
