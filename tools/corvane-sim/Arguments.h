#pragma once

#include <chrono>
#include <string>

// Parses a whole decimal number or a floating-point value; false on junk.
bool ParseCount(const char* pText, long long& nValue);
bool ParseNumber(const char* pText, double& dValue);

// "NAME=VALUE", split at the last '=' (a value never holds one, a block's
// name may); false when either side is empty or the value is no number.
bool ParseAssignment(const char* pText, std::string& sName, double& dValue);

// A finite number of seconds above zero; false otherwise.
bool ParseDuration(const char* pText, double& dSeconds);

// The steady-clock time a duration from now ends; a duration longer than the
// clock can hold ends at the clock's last tick, never at once.
std::chrono::steady_clock::time_point SteadyTimeAfter(double dSeconds);
