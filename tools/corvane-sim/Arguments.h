#pragma once

#include <string>

// Parses a whole decimal number or a floating-point value; false on junk.
bool ParseCount(const char* pText, long long& nValue);
bool ParseNumber(const char* pText, double& dValue);

// Reads a whole file; false when it cannot be read.
bool ReadFile(const char* pPath, std::string& sText);
