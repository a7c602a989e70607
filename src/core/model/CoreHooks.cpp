#include "model/CoreHooks.h"

#include <cstdlib>
#include <cstring>

namespace {

void ConsoleAddMessage(const char* pBlock, unsigned nLine, unsigned nColumn, const char* pText)
{
    std::string sText(pText);
    if (!sText.empty() && sText.back() == '\n') sText.pop_back();
    std::fprintf(stderr, "%s:%u:%u: %s\n", pBlock, nLine, nColumn, sText.c_str());
}

void ConsoleMessageBox(const char* pText, const char* pCaption, unsigned)
{
    std::fprintf(stderr, "%s: %s\n", pCaption, pText);
}

void ConsoleClearMessages() {}

void NoWindows(CBlockUnit*) {}

void JustWait(void (*Wait)(void*), void* pContext) { Wait(pContext); }

const CoreHooks kConsoleHooks = {ConsoleAddMessage, ConsoleMessageBox, ConsoleClearMessages,
                                 NoWindows,         NoWindows,         NoWindows,
                                 NoWindows,         JustWait};

}  // namespace

CoreHooks g_hooks = kConsoleHooks;

void ResetCoreHooks() { g_hooks = kConsoleHooks; }

std::string AssertSourcePath(const char* pFile)
{
    std::string sPath(pFile);
    std::string::size_type nSrc = sPath.rfind("/src/");
    if (nSrc != std::string::npos) sPath.erase(0, nSrc + 5);
    std::string::size_type nDot = sPath.rfind('.');
    std::string::size_type nSlash = sPath.rfind('/');
    if (nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash)) sPath.erase(nDot);
    return sPath;
}

void AssertFailed(const char* pFile, int nLine, const char* pCondition)
{
    std::string sPath = AssertSourcePath(pFile);
    char szText[1024];
    std::snprintf(szText, sizeof szText,
                  "Error: You have encountered a assertion error, please\n"
                  "report to our developer if this error continues.\n\n"
                  "The Content Is:\n\n%s:%d: ASSERT: '%s'\n\n"
                  "This program will now exit !\n",
                  sPath.c_str(), nLine, pCondition);
    std::printf("%s:%d:ASSERT:%s\n", sPath.c_str(), nLine, pCondition);
    std::fflush(stdout);
    g_hooks.MessageBox(szText, "ASSERT", MB_ICON_ERROR);
    std::exit(-1);
}
