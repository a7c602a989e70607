#include "Arguments.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

bool ParseCount(const char* pText, long long& nValue)
{
    char* pEnd = nullptr;
    errno = 0;
    nValue = std::strtoll(pText, &pEnd, 10);
    return errno == 0 && pEnd != pText && *pEnd == '\0' && nValue >= 0;
}

bool ParseNumber(const char* pText, double& dValue)
{
    char* pEnd = nullptr;
    dValue = std::strtod(pText, &pEnd);
    return pEnd != pText && *pEnd == '\0';
}

bool ReadFile(const char* pPath, std::string& sText)
{
    std::ifstream file(pPath, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    sText = text.str();
    return !file.bad();
}
