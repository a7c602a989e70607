#pragma once

#include <string>

// A header field as RFC 4180 has it: in quotes, its quotes doubled, when it
// holds a comma, a quote or a line break; as it is otherwise.
std::string CsvField(const std::string& sText);
