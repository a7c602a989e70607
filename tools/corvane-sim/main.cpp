// corvane-sim: runs block scripts and networks without any window.
#include <cstdio>
#include <cstring>

#include "Commands.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: corvane-sim script FILE [--cycles N [--step S] [--set NAME=VALUE]... "
                 "[--print NAME]... [--timeout S]]\n");
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Usage();
    if (std::strcmp(argv[1], "script") == 0) return RunScriptCommand(argc - 2, argv + 2);
    return Usage();
}
