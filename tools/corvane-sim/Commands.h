#pragma once

// Exit statuses of corvane-sim.
enum {
    kExitOk = 0,
    kExitCompileError = 1,
    kExitRunError = 2,
    kExitTimeout = 3,
    kExitLoadError = 4,
    kExitUsage = 64,
};

// Each command takes the arguments after its name.
int RunScriptCommand(int argc, char** argv);
int RunInfoCommand(int argc, char** argv);
int RunCheckCommand(int argc, char** argv);
int RunRunCommand(int argc, char** argv);
