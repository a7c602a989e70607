#pragma once

#include <string>

// Exit statuses of corvane-sim.
enum {
    kExitOk = 0,
    kExitCompileError = 1,
    kExitRunError = 2,
    kExitTimeout = 3,
    kExitLoadError = 4,
    kExitOutputError = 5,
    kExitNativeError = 6,
    kExitTargetError = 7,  // a target refused a command or cannot be reached
    kExitDiffers = 8,      // verify: the target holds another network, or none
    kExitUsage = 64,
    // What a shell reports for a tool that SIGPIPE ended: a reader such as
    // head stopped reading.
    kExitBrokenPipe = 141,
};

// The whole manual on stdout; returns the exit status.
int PrintHelp();

// Each command takes the arguments after its name.
int RunScriptCommand(int argc, char** argv);
int RunInfoCommand(int argc, char** argv);
int RunCheckCommand(int argc, char** argv);
int RunRunCommand(int argc, char** argv);
int RunGenerateCommand(int argc, char** argv);
int RunTargetCommand(int argc, char** argv);

// Says on stderr why a target did not do what it was asked; returns
// kExitTargetError.
int TargetFailed(const std::string& sWhy);

class CModelDoc;
class NetworkTranslator;
// The compiled and checked network as C; says why not on stderr.
bool TranslateModel(CModelDoc& doc, const char* pFile, NetworkTranslator& translator, std::string& sSource);
