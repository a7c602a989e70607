#pragma once

// Parses a whole decimal number or a floating-point value; false on junk.
bool ParseCount(const char* pText, long long& nValue);
bool ParseNumber(const char* pText, double& dValue);

// A finite number of seconds, zero or more; false otherwise.
bool ParseSeconds(const char* pText, double& dSeconds);
