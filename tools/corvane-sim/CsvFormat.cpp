/*
 * Quotes a CSV field only when it needs it, doubling inner quotes, and appends a double in
 * to_chars' shortest round-trip form.
 */
#include "CsvFormat.h"

#include <charconv>

std::string CsvField(const std::string& sText)
{
    if (sText.find_first_of(",\"\r\n") == std::string::npos) return sText;
    std::string sOut = "\"";
    for (char c : sText) {
        if (c == '"') sOut += '"';
        sOut += c;
    }
    return sOut + "\"";
}

void AppendShortest(std::string& sLine, double dValue)
{
    char szText[32];
    std::to_chars_result result = std::to_chars(szText, szText + sizeof szText, dValue);
    sLine.append(szText, result.ptr);
}
