/*
 * Turns command-line text into counts, numbers, NAME=VALUE pairs and positive durations, accepting
 * only text the strto* call consumes whole, and turns seconds into a steady-clock deadline that
 * stops at the clock's end.
 */
#include "Arguments.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

bool ParseCount(const char* pText, long long& nValue)
{
    char* pEnd = nullptr;
    // errno is cleared first because strtoll sets it only on overflow; "12x" fails at *pEnd and
    // "-3" fails the sign test.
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

bool ParseAssignment(const char* pText, std::string& sName, double& dValue)
{
    const char* pEqual = std::strrchr(pText, '=');
    if (pEqual == nullptr || pEqual == pText || !ParseNumber(pEqual + 1, dValue)) return false;
    sName.assign(pText, pEqual);
    return true;
}

bool ParseDuration(const char* pText, double& dSeconds)
{
    return ParseNumber(pText, dSeconds) && std::isfinite(dSeconds) && dSeconds > 0;
}

std::chrono::steady_clock::time_point SteadyTimeAfter(double dSeconds)
{
    using namespace std::chrono;
    const steady_clock::time_point tNow = steady_clock::now();
    const duration<double> dLeft = steady_clock::time_point::max() - tNow;
    // Negated so a NaN also ends at max; a negative duration is raised to zero and ends now.
    if (!(dSeconds < dLeft.count())) return steady_clock::time_point::max();
    return tNow + duration_cast<steady_clock::duration>(duration<double>(std::max(dSeconds, 0.0)));
}
