#pragma once

#include <chrono>
#include <cstddef>

class CModelDoc;
class RunRecord;

// The line on stderr that shows how far a long run came: only on a terminal,
// only after its first second, and cleared at the end.
class Progress {
public:
    // dLength: the simulated time the run goes to.
    Progress(bool bQuiet, double dLength);

    // Waits for the worker to end; a real-time run (dRealTime above zero) is
    // stopped once that many seconds passed.
    void WaitForRun(CModelDoc& doc, const RunRecord& record, double dRealTime);

private:
    void Show(double dSimTime, long long nCycles);
    void Clear();

    const bool m_bEnabled;
    const double m_dLength;
    const std::chrono::steady_clock::time_point m_tStart;
    std::size_t m_nWidth = 0;  // of the line shown, 0 when none
};
