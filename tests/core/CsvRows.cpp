/*
 * Reads CSV text as rows of numbers: the first line is skipped as a header and each later line is
 * split on commas.
 */
#include "CsvRows.h"

#include <cstdlib>
#include <sstream>

std::vector<std::vector<double>> CsvRows(const std::string& sCsv)
{
    std::vector<std::vector<double>> vRows;
    std::istringstream lines(sCsv);
    std::string sLine;
    std::getline(lines, sLine);
    while (std::getline(lines, sLine)) {
        std::vector<double> vRow;
        std::istringstream cells(sLine);
        // A cell strtod cannot read gives 0, and an empty line gives an empty row.
        for (std::string sCell; std::getline(cells, sCell, ',');) vRow.push_back(std::strtod(sCell.c_str(), nullptr));
        vRows.push_back(vRow);
    }
    return vRows;
}
