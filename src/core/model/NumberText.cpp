/*
 * Appends a double to a string as the shortest decimal text that reads back as the same value.
 */
#include "model/NumberText.h"

#include <charconv>
#include <cmath>

void AppendShortest(std::string& sText, double dValue)
{
    // Every NaN is written as plain "nan", whatever its sign bit.
    if (std::isnan(dValue)) {
        sText += "nan";
        return;
    }
    char szText[32];
    const std::to_chars_result result = std::to_chars(szText, szText + sizeof szText, dValue);
    sText.append(szText, result.ptr);
}
