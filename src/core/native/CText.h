#pragma once

#include <cstddef>
#include <string>

// Pieces of C source text made from values and names of a network.

// A double literal that reads back as the same value, sign of zero and NaN
// included; a negative value comes in parentheses.
std::string CDouble(double dValue);

// A string literal of the bytes, every byte that is not plain printable
// ASCII escaped.
std::string CString(const std::string& sText);

// Text that may stand inside a /* */ comment.
std::string CCommentText(const std::string& sText);

// A name as a comment shows it: its first kCommentNameBytes bytes, then "..."
// when it is longer, so no name makes the file grow by more than that.
const size_t kCommentNameBytes = 80;
std::string CCommentName(const std::string& sName);
