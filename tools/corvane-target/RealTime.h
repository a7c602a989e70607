#pragma once

#include <string>

// Asks for SCHED_FIFO at nPriority for the calling thread and for all of
// the process's memory to stay resident, so that neither other work nor
// paging delays a cycle. True when both were granted; sSaid tells a person
// what was asked and what was refused, and the run goes on either way.
bool RequestRealTime(int nPriority, std::string& sSaid);
