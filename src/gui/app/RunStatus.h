// What the status bar says while a network runs.
#pragma once

#include <string>

class CModelDoc;

// How far the run has got in simulated time, and of which length for a
// fixed-step run: "Running ... 3.2 s of 10 s"; a real-time run, which goes on
// until it is stopped, gives only its time. Safe while the run's thread
// writes the time.
std::string RunStatusText(const CModelDoc& doc);
