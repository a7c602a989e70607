#pragma once

#include <string>
#include <vector>

// What a finished child process left behind.
struct ProcessResult {
    int nStatus;
    std::string sOut;
    std::string sErr;
};

// Runs a program with arguments (no shell) and collects its output. A child
// killed by a signal, such as one that hung for minutes, has status -1.
ProcessResult RunProcess(const std::string& sProgram, const std::vector<std::string>& vArgs);

// Writes text to a new temporary file and returns its path.
std::string WriteTempFile(const std::string& sText, const char* pSuffix = ".txt");
