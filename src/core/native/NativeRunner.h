#pragma once

#include <string>

#include "native/NativeLibrary.h"
#include "native/NativeNetwork.h"

// A network's C text compiled (or found in the cache), loaded into this
// process and run fixed-step, cycle for cycle as the engine runs it, on a
// thread with the stack its deepest script calls need.
class NativeRunner {
public:
    // What a run tells and asks its caller.
    class Observer {
    public:
        virtual ~Observer() = default;
        // Each cycle's time and outcome, on the run's thread; false ends the run.
        virtual bool Cycle(double dTime, bool bOk) = 0;
        // Asked now and then on the caller's thread; true stops the run.
        virtual bool StopNow() const = 0;
    };

    // False with the reason in sWhy.
    bool Load(const std::string& sSource, std::string& sWhy);
    // The value of the variable at the translator's probe path, to read or
    // to start before the run; null when the loaded network has none.
    double* Probe(const std::string& sPath) { return m_network.Probe(sPath); }

    // Runs until the length, the first failure, or the observer ends or
    // stops it, and waits for the end. False, with the reason in sWhy,
    // when the run's thread cannot start.
    bool Run(double dLength, double dStep, Observer& observer, std::string& sWhy);

    // For a caller that paces the cycles itself, on a thread with at least
    // StackSize() bytes of stack: one cycle at TIME dTime after a step of
    // dDTime, 1 when every block ran to its end. Stop, from any thread, ends
    // the cycle in progress and fails every later one.
    int Step(double dTime, double dDTime) { return m_network.Step(dTime, dDTime); }
    void Stop() { m_network.Stop(); }
    size_t StackSize() const { return m_network.StackSize(); }

    // "Sub/Block:LINE:COLUMN: Error: ..." of the failure that ended the run;
    // empty when none said why.
    std::string Failure() const { return m_network.Failure(); }
    double SimTime() const { return m_network.Time(); }

private:
    NativeLibrary m_library;
    NativeNetwork m_network;
};
