#pragma once

#include <atomic>
#include <string>
#include <vector>

class CBlockUnit;
class CModelDoc;
class CsvFile;

// What a run leaves behind: the CSV rows, the number of cycles, and why it
// failed. Written on the simulation thread while the run goes on and read
// after it ended; only the cycle count may be read meanwhile.
class RunRecord {
public:
    RunRecord() = default;
    RunRecord(const RunRecord&) = delete;
    RunRecord& operator=(const RunRecord&) = delete;

    // Starts the run, this record taking every cycle and block message.
    bool Start(CModelDoc& doc);
    // After the worker ended: block messages go where they went before.
    void Finish();

    long long Cycles() const { return m_nCycles.load(std::memory_order_relaxed); }
    // The errno of a failed CSV write, which stopped the run; 0 when none.
    int WriteError() const { return m_nWriteError; }
    bool Failed() const { return m_bFailed; }
    // Names the failing blocks by path, with the place in the script and the
    // simulated time; returns the exit status.
    int ReportFailure() const;

    // What a cycle leaves: its row, and whether it failed. A run that does
    // not go through the engine reports each cycle here.
    void Cycle(double dTime, int bOk);
    // "Sub/Deep:3:9: Error: ..." of a run that did not go through the engine.
    void AddFailure(const std::string& sMessage) { m_vMessages.push_back(sMessage); }

    CsvFile* pCsv = nullptr;
    std::vector<const double*> vProbes;  // the values of the CSV's columns
    long long nEvery = 1;

private:
    static void AfterCycle(void* pContext, double dTime, int bOk);
    static void NoteMessage(const CBlockUnit& block, unsigned nLine, unsigned nColumn, const char* pText);
    void WriteRow(double dTime);

    std::atomic<long long> m_nCycles{0};
    bool m_bFailed = false;
    double m_dFailTime = 0;
    int m_nWriteError = 0;
    std::vector<std::string> m_vMessages;  // "Sub/Deep:3:9: Error: ..."
    void (*m_pPassOn)(const CBlockUnit&, unsigned, unsigned, const char*) = nullptr;
};
