#include "Arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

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

bool ParseSeconds(const char* pText, double& dSeconds)
{
    return ParseNumber(pText, dSeconds) && std::isfinite(dSeconds) && dSeconds >= 0;
}
