#pragma once

#include <string>

// A number as the programs write it into CSV and messages: the shortest
// decimal text that reads back as the same double (std::to_chars), and
// every NaN as "nan". A NaN's sign means nothing in a network, and compilers
// need not keep it, so it is never shown.
void AppendShortest(std::string& sText, double dValue);
