#pragma once

#include <string>
#include <vector>

#include "native/NativeLibrary.h"
#include "native/NativeNetwork.h"

class CModelDoc;
class CVariable;
class Deadline;
class RunRecord;

// run --native: the network written as C, compiled (or found in the cache),
// loaded and run fixed-step in this process, cycle for cycle as the engine
// runs it.
class NativeRun {
public:
    // Builds and loads the network and finds the values of the probes in it;
    // returns an exit status, having said why on stderr when it is not 0.
    int Prepare(CModelDoc& doc, const char* pFile, const std::vector<CVariable*>& vProbes,
                std::vector<const double*>& vValues);

    // Runs until the length, the first failure, a failed row or the
    // deadline; every cycle and the failure go to the record. False, with
    // the reason in sWhy, when the run's thread cannot start.
    bool Run(double dLength, double dStep, RunRecord& record, const Deadline& deadline, std::string& sWhy);

    double SimTime() const { return m_network.Time(); }

private:
    NativeLibrary m_library;
    NativeNetwork m_network;
};
