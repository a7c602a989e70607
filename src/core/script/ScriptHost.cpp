/*
 * Gives ScriptHost its two members that are not pure: formatting a message and the default include
 * lookup.
 */
#include "script/ScriptHost.h"

#include <cstdarg>
#include <cstdio>

#include "script/IncludeSearch.h"

void ScriptHost::FormattedMessage(unsigned nLine, unsigned nColumn, const char* pFormat, ...)
{
    char szText[256];
    va_list args;
    va_start(args, pFormat);
    // vsnprintf cuts anything past 255 characters and always ends the text, so an overlong message
    // is shortened rather than overflowing.
    std::vsnprintf(szText, sizeof szText, pFormat, args);
    va_end(args);
    Message(nLine, nColumn, szText);
}

FileRead ScriptHost::ReadInclude(const char* pName, std::size_t nMaxBytes, std::string& sText, std::string& sPath)
{
    return ReadFromFirstFolder(IncludeFolders(ExecutableDir(), ModelFolder()), pName, nMaxBytes, sText, sPath);
}
