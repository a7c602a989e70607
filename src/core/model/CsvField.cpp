/*
 * Quotes a field only when needed: a,"b becomes "a,""b"; other text is returned unchanged.
 */
#include "model/CsvField.h"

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
