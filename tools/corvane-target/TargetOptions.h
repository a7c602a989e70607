#pragma once

#include <string>

#include "SocketAddress.h"

// The command line of corvane-target, every value checked.
struct TargetOptions {
    SocketAddress listen;
    bool bListenGiven = false;
    std::string sKeyFile;   // empty: the default beside the state
    std::string sState;     // empty: the default state folder
    bool bNative = false;
    bool bAutoStart = false;
    bool bRealTime = true;
    bool bIo = false;
    SocketAddress ioListen, ioPeer;
    double dCycleLimit = 1.0;
    int nPriority = 80;
    bool bHelp = false;

    // False with a one-line reason in sWhy.
    bool Parse(int argc, char** argv, std::string& sWhy);

private:
    bool ParseValued(const std::string& sOption, const char* pValue, std::string& sWhy);
    bool ParseFlag(const std::string& sOption);
    bool ParsePriority(const char* pValue, std::string& sWhy);
};

// The manual of the options, for --help.
extern const char* const kTargetUsage;
