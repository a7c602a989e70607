// A scope's samples as comma-separated text.
#pragma once

#include <deque>
#include <string>
#include <vector>

// A header "time" and one column per history, named after it as corvane-sim
// run --csv names its probes; then one row per sample, led by the simulated
// time it was taken at. Numbers are written as AppendShortest writes them, so
// a row equals the tool's row of the same cycle; a history shorter than the
// times leaves its cells empty.
std::string ScopeCsv(const std::vector<std::string>& vNames, const std::vector<std::deque<double>>& vHistory,
                     const std::deque<double>& vTime);
