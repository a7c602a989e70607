// Internal consistency checks, usable in every layer of the core.
#pragma once

#include <string>

// Internal consistency check: when cond holds, the program reports the
// condition text with its source position and exits with status -1.
#define FATAL_IF(cond)                                                  \
    do {                                                                \
        if (cond) AssertFailed(__FILE__, __LINE__, #cond);              \
    } while (0)

[[noreturn]] void AssertFailed(const char* pFile, int nLine, const char* pCondition);

// "src/core/model/CModelDoc.cpp" -> "core/model/CModelDoc".
std::string AssertSourcePath(const char* pFile);

// Shows the full report of a failed check to the user before the exit.
using AssertSink = void (*)(const char* pText);

// The program connects where reports are shown; until then a failed check
// only prints its one line on stdout.
void SetAssertSink(AssertSink pSink);
