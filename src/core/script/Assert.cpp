/*
 * Reports a failed consistency check and ends the program. The source path is shortened first. One
 * line goes to stdout, the full report goes to the connected sink if there is one, and then the
 * process exits with status -1.
 */
#include "script/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Constant-initialised, so it holds before any start-up code can connect it.
AssertSink s_pSink = nullptr;

}  // namespace

void SetAssertSink(AssertSink pSink) { s_pSink = pSink; }

std::string AssertSourcePath(const char* pFile)
{
    std::string sPath(pFile);
    // "/home/u/src/core/model/CModelDoc.cpp" loses everything through "/src/" (5 characters),
    // leaving "core/model/CModelDoc.cpp".
    std::string::size_type nSrc = sPath.rfind("/src/");
    if (nSrc != std::string::npos) sPath.erase(0, nSrc + 5);
    std::string::size_type nDot = sPath.rfind('.');
    std::string::size_type nSlash = sPath.rfind('/');
    // A dot only counts when it comes after the last slash, so a dotted directory name such as
    // "a.b/file" stays whole.
    if (nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash)) sPath.erase(nDot);
    return sPath;
}

void AssertFailed(const char* pFile, int nLine, const char* pCondition)
{
    std::string sPath = AssertSourcePath(pFile);
    // Longer reports are cut to 1023 characters.
    char szText[1024];
    std::snprintf(szText, sizeof szText,
                  "Error: You have encountered a assertion error, please\n"
                  "report to our developer if this error continues.\n\n"
                  "The Content Is:\n\n%s:%d: ASSERT: '%s'\n\n"
                  "This program will now exit !\n",
                  sPath.c_str(), nLine, pCondition);
    std::printf("%s:%d:ASSERT:%s\n", sPath.c_str(), nLine, pCondition);
    // Flushed before the sink runs, so the one-line report is out even while the sink holds the
    // thread.
    std::fflush(stdout);
    if (s_pSink != nullptr) s_pSink(szText);
    std::exit(-1);
}
