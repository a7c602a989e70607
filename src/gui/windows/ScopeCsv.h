// A scope's samples as comma-separated text.
#pragma once

#include <deque>
#include <string>
#include <vector>

// A header "time" and one column per history, named after it; then one row
// per sample index, its time being the index over dSamplesPerSecond. Numbers
// are written as AppendShortest writes them; a history shorter than the
// others leaves its cells empty.
std::string ScopeCsv(const std::vector<std::string>& vNames, const std::vector<std::deque<double>>& vHistory,
                     double dSamplesPerSecond);
