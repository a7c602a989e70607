/*
 * Writes one row per entry of vTime, with a cell for each history after the time.
 */
#include "windows/ScopeCsv.h"

#include "model/CsvField.h"
#include "model/NumberText.h"

std::string ScopeCsv(const std::vector<std::string>& vNames, const std::vector<std::deque<double>>& vHistory,
                     const std::deque<double>& vTime)
{
    std::string sOut = "time";
    for (const std::string& sName : vNames) sOut += "," + CsvField(sName);
    sOut += '\n';
    // A history longer than vTime has its extra samples left out, because the rows follow vTime
    // alone.
    for (size_t k = 0; k < vTime.size(); ++k) {
        AppendShortest(sOut, vTime[k]);
        for (const std::deque<double>& history : vHistory) {
            sOut += ',';
            if (k < history.size()) AppendShortest(sOut, history[k]);
        }
        sOut += '\n';
    }
    return sOut;
}
