#include "windows/ScopeCsv.h"

#include <algorithm>

#include "model/CsvField.h"
#include "model/NumberText.h"

namespace {

size_t LongestHistory(const std::vector<std::deque<double>>& vHistory)
{
    size_t nRows = 0;
    for (const std::deque<double>& history : vHistory) nRows = std::max(nRows, history.size());
    return nRows;
}

}  // namespace

std::string ScopeCsv(const std::vector<std::string>& vNames, const std::vector<std::deque<double>>& vHistory,
                     double dSamplesPerSecond)
{
    std::string sOut = "time";
    for (const std::string& sName : vNames) sOut += "," + CsvField(sName);
    sOut += '\n';
    const size_t nRows = LongestHistory(vHistory);
    for (size_t k = 0; k < nRows; ++k) {
        AppendShortest(sOut, k / dSamplesPerSecond);
        for (const std::deque<double>& history : vHistory) {
            sOut += ',';
            if (k < history.size()) AppendShortest(sOut, history[k]);
        }
        sOut += '\n';
    }
    return sOut;
}
