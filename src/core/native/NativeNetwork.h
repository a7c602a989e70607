#pragma once

#include <cstddef>
#include <string>

class NativeLibrary;
struct corvane_net;

// One instance of a generated network in a loaded library, driven through
// its C API.
class NativeNetwork {
public:
    using AfterCycle = int (*)(void* pContext, double dTime, int bOk);

    NativeNetwork() = default;
    ~NativeNetwork();

    NativeNetwork(const NativeNetwork&) = delete;
    NativeNetwork& operator=(const NativeNetwork&) = delete;

    // Finds the API of the network whose names begin with sPrefix and
    // creates an instance; false with the reason in sWhy.
    bool Create(const NativeLibrary& library, const std::string& sPrefix, std::string& sWhy);

    int Step(double dTime, double dDTime) { return m_pStep(m_pNet, dTime, dDTime); }
    // The engine's fixed-step run; 1 when it reached its length.
    int Run(double dLength, double dStep, AfterCycle pAfter, void* pContext)
    {
        return m_pRun(m_pNet, dLength, dStep, pAfter, pContext);
    }
    // May be called from another thread while the network runs.
    void Stop() { m_pStop(m_pNet); }
    double Time() const { return m_pTime(m_pNet); }
    // Bytes of stack the thread that runs or steps the network needs.
    size_t StackSize() const { return m_pStackSize(); }
    // Null when the network has no variable of that path.
    double* Probe(const std::string& sPath) { return m_pProbe(m_pNet, sPath.c_str()); }
    // "Sub/Block:LINE:COLUMN: Error: ... at simulated time T s." of the
    // failure that ended the run; empty when none said why.
    std::string Failure() const;

private:
    corvane_net* m_pNet = nullptr;
    void (*m_pDestroy)(corvane_net*) = nullptr;
    int (*m_pStep)(corvane_net*, double, double) = nullptr;
    int (*m_pRun)(corvane_net*, double, double, AfterCycle, void*) = nullptr;
    void (*m_pStop)(corvane_net*) = nullptr;
    double (*m_pTime)(const corvane_net*) = nullptr;
    size_t (*m_pStackSize)() = nullptr;
    double* (*m_pProbe)(corvane_net*, const char*) = nullptr;
    const char* (*m_pFailedBlock)(const corvane_net*) = nullptr;
    const char* (*m_pFailure)(const corvane_net*) = nullptr;
    int (*m_pFailedLine)(const corvane_net*) = nullptr;
    int (*m_pFailedColumn)(const corvane_net*) = nullptr;
};
