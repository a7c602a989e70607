#pragma once

#include <string>
#include <vector>

#include "native/NativeRunner.h"

class CModelDoc;
class CVariable;
class Deadline;
class RunRecord;
struct GlobalSetting;

// run --native: the network written as C and run by the native runner, its
// cycles and failure going to the run's record, stopped at the deadline.
class NativeRun {
public:
    // Builds and loads the network, finds the values of the probes in it
    // and starts its globals at the settings' values; returns an exit
    // status, having said why on stderr when it is not 0.
    int Prepare(CModelDoc& doc, const char* pFile, const std::vector<CVariable*>& vProbes,
                std::vector<const double*>& vValues, const std::vector<GlobalSetting>& vSettings);

    // Runs until the length, the first failure, a failed row or the
    // deadline; every cycle and the failure go to the record. False, with
    // the reason in sWhy, when the run's thread cannot start.
    bool Run(double dLength, double dStep, RunRecord& record, const Deadline& deadline, std::string& sWhy);

    double SimTime() const { return m_runner.SimTime(); }

private:
    NativeRunner m_runner;
};
