#pragma once

#include <string>
#include <vector>

// The rows of a CSV with a header line, as numbers.
std::vector<std::vector<double>> CsvRows(const std::string& sCsv);
