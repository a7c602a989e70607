#pragma once

#include <string>

// Pieces of C source text made from values and names of a network.

// A double literal that reads back as the same value, sign of zero and NaN
// included; a negative value comes in parentheses.
std::string CDouble(double dValue);

// A string literal of the bytes, every byte that is not plain printable
// ASCII escaped.
std::string CString(const std::string& sText);

// The name made an identifier: every character outside [A-Za-z0-9_] becomes _.
std::string CIdentifier(const std::string& sName);

// Text that may stand inside a /* */ comment.
std::string CCommentText(const std::string& sText);
