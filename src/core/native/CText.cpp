/*
 * Turns values, byte strings and names of a network into pieces of C source: literals that read
 * back exactly, and text that may stand inside a comment.
 */
#include "native/CText.h"

#include <cmath>
#include <cstdio>

#include "model/NumberText.h"

std::string CDouble(double dValue)
{
    if (std::isnan(dValue)) return std::signbit(dValue) ? "(-NAN)" : "NAN";
    if (std::isinf(dValue)) return dValue < 0 ? "(-HUGE_VAL)" : "HUGE_VAL";
    std::string sText;
    AppendShortest(sText, dValue);
    // "1" would be an int; "1e+20" and "0.5" are doubles already.
    if (sText.find_first_of(".e") == std::string::npos) sText += ".0";
    // The parentheses keep a negative literal from joining a minus before it, so x-(-2.0) never
    // reads as x--2.0.
    return sText[0] == '-' ? "(" + sText + ")" : sText;
}

std::string CString(const std::string& sText)
{
    std::string sOut = "\"";
    for (unsigned char c : sText) {
        // '?' too, so that no two of them start a trigraph.
        if (c == '"' || c == '\\' || c == '?') {
            sOut += '\\';
            sOut += static_cast<char>(c);
        } else if (c == '\n') {
            sOut += "\\n";
        } else if (c < 0x20 || c > 0x7E) {
            char szOctal[8];
            // Always three octal digits, so a digit that follows is not read into the escape: byte
            // 1 then '7' gives \0017.
            std::snprintf(szOctal, sizeof szOctal, "\\%03o", c);
            sOut += szOctal;
        } else {
            sOut += static_cast<char>(c);
        }
    }
    return sOut + "\"";
}

std::string CCommentText(const std::string& sText)
{
    std::string sOut;
    for (size_t i = 0; i < sText.size(); i++) {
        unsigned char c = static_cast<unsigned char>(sText[i]);
        if (c == '*' && i + 1 < sText.size() && sText[i + 1] == '/') sOut += "* ";
        else if ((c < 0x20 && c != '\t') || c == 0x7F) sOut += '?';
        else sOut += static_cast<char>(c);
    }
    return sOut;
}

std::string CCommentName(const std::string& sName)
{
    if (sName.size() <= kCommentNameBytes) return CCommentText(sName);
    size_t nCut = kCommentNameBytes;
    // Not inside a character of UTF-8.
    while (nCut > 0 && (static_cast<unsigned char>(sName[nCut]) & 0xC0) == 0x80) nCut--;
    return CCommentText(sName.substr(0, nCut)) + "...";
}
